#pragma once

#include <QDialog>

namespace quorvane {

// The About box: the application icon, the name and version, and "OK".
class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace quorvane

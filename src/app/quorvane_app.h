#pragma once

#include <QApplication>

namespace quorvane {

// The application: one instance, made by main.
class CQuorvaneApp : public QApplication {
    Q_OBJECT

public:
    CQuorvaneApp(int& argc, char** argv);

    // Shows the main window modally. Returns false once it has closed,
    // whatever closed it: the application then ends.
    bool InitInstance();
};

}  // namespace quorvane

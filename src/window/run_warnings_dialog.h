#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace quorvane {

// The warnings of a finished run in one window: a line for each warning
// (codons absent from the reference, letters dropped, diagnostics) in a
// read-only box the user can select from, a "Copy" button that puts the
// whole text on the clipboard, and "OK".
class RunWarningsDialog : public QDialog {
    Q_OBJECT

public:
    explicit RunWarningsDialog(const QStringList& lines, QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* text() const { return m_text; }
    [[nodiscard]] QPushButton* copyButton() const { return m_copyButton; }

public slots:
    void OnCopy();

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_copyButton = nullptr;
};

}  // namespace quorvane

#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace quorvane {

// The modal windows that the windows open: failure messages and secondary
// dialogs. The windows never call QMessageBox or QDialog::exec themselves, so
// a test can stand in for the user and answer them.
class ModalPresenter {
public:
    virtual ~ModalPresenter() = default;

    // A modal message box owned by `owner`, captioned "Error", with the
    // critical icon; returns when the user has closed it.
    virtual void showError(QWidget* owner, const QString& message) = 0;

    // Shows `dialog` modally; returns its result once the user has closed it.
    virtual int runModal(QDialog& dialog) = 0;
};

// The real thing: QMessageBox and QDialog::exec.
class QtModalPresenter final : public ModalPresenter {
public:
    void showError(QWidget* owner, const QString& message) override;
    int runModal(QDialog& dialog) override;
};

// One process-wide QtModalPresenter.
[[nodiscard]] ModalPresenter& qtModalPresenter();

}  // namespace quorvane

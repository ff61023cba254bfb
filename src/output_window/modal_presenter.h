#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace quorvane {

// What a save dialog is asked to show.
struct FileSaveRequest {
    QString title;
    QStringList filters;  // in order, the first selected: "PNG image (*.png)", ...
    QString suggestedPath;  // the folder it opens at and the name it offers
};

// The modal windows that the windows open: failure messages, save dialogs and
// secondary dialogs. The windows never call QMessageBox, QFileDialog or
// QDialog::exec themselves, so a test can stand in for the user and answer
// them.
class ModalPresenter {
public:
    virtual ~ModalPresenter() = default;

    // A modal message box owned by `owner`, captioned "Error", with the
    // critical icon; returns when the user has closed it.
    virtual void showError(QWidget* owner, const QString& message) = 0;

    // Shows `dialog` modally; returns its result once the user has closed it.
    virtual int runModal(QDialog& dialog) = 0;

    // The path of the file to write, or nothing when the user cancels. The
    // dialog has already asked before replacing an existing file.
    virtual std::optional<QString> saveFile(QWidget* owner, const FileSaveRequest& request) = 0;
};

// The real thing: QMessageBox, QDialog::exec and QFileDialog.
class QtModalPresenter final : public ModalPresenter {
public:
    void showError(QWidget* owner, const QString& message) override;
    int runModal(QDialog& dialog) override;
    std::optional<QString> saveFile(QWidget* owner, const FileSaveRequest& request) override;
};

// One process-wide QtModalPresenter.
[[nodiscard]] ModalPresenter& qtModalPresenter();

}  // namespace quorvane

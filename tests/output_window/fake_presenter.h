#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <optional>

#include "output_window/modal_presenter.h"

// Stands in for the user in front of message boxes, save dialogs and modal
// windows: keeps what was shown, answers save dialogs with the paths it is
// given, in order (nothing: the user cancels), and lets a test look at (or
// act on) a modal window while it is open.
class FakePresenter final : public quorvane::ModalPresenter {
public:
    void showError(QWidget* owner, const QString& message) override {
        errors << message;
        errorOwners << owner;
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    }

    int runModal(QDialog& dialog) override {
        modalWindows << dialog.objectName();
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        if (whileOpen) whileOpen(dialog);
        return QDialog::Accepted;
    }

    std::optional<QString> saveFile(QWidget* /*owner*/, const quorvane::FileSaveRequest& request) override {
        saveRequests << request;
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }

    QStringList errors;
    QList<QPointer<QWidget>> errorOwners;
    QStringList modalWindows;
    bool onGuiThread = true;
    std::function<void(QDialog&)> whileOpen;
    QList<std::optional<QString>> saveAnswers;
    QList<quorvane::FileSaveRequest> saveRequests;
};

#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <functional>

#include "output/modal_presenter.h"

// Stands in for the user in front of message boxes and modal windows: keeps
// what was shown, and lets a test look at (or act on) a modal window while it
// is open.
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

    QStringList errors;
    QList<QPointer<QWidget>> errorOwners;
    QStringList modalWindows;
    bool onGuiThread = true;
    std::function<void(QDialog&)> whileOpen;
};

#pragma once

#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

#include "window/pickers.h"

// Stands in for the user in front of the pickers: answers with the paths it
// is given, in order (nothing: the user cancels), and keeps what it was asked.
class FakePickers final : public quorvane::Pickers {
public:
    std::optional<QString> openFile(QWidget* /*owner*/, const quorvane::FilePickRequest& request) override {
        fileRequests << request;
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
    }

    std::optional<QString> chooseFolder(QWidget* /*owner*/, const QString& text, const QString& directory) override {
        folderRequests << std::make_pair(text, directory);
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
    }

    QList<std::optional<QString>> fileAnswers;
    QList<std::optional<QString>> folderAnswers;
    QList<quorvane::FilePickRequest> fileRequests;
    QList<std::pair<QString, QString>> folderRequests;
};

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quorvane {

// What a file picker is asked to show.
struct FilePickRequest {
    QString title;
    QStringList filters;  // in order, the first selected: "Reference File (*.fas)", ...
    QString directory;    // the folder it opens at
};

// The file and folder pickers behind the "Browse..." buttons. The main window
// never opens a QFileDialog itself, so a test can stand in for the user.
class Pickers {
public:
    virtual ~Pickers() = default;

    // The full path of an existing file, or nothing when the user cancels.
    virtual std::optional<QString> openFile(QWidget* owner, const FilePickRequest& request) = 0;

    // A folder, or nothing when the user cancels. `text` tells the user what
    // to choose; the chooser opens at `directory`. An empty path means the
    // chosen item has no place in the file system.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& text, const QString& directory) = 0;
};

// The real thing: QFileDialog.
class QtPickers final : public Pickers {
public:
    std::optional<QString> openFile(QWidget* owner, const FilePickRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& text, const QString& directory) override;
};

[[nodiscard]] QtPickers& qtPickers();

// The extension of a picked file as it is recorded: the text after the last
// "." of the file name, in its own case; empty when the name has no ".".
[[nodiscard]] QString recordedExtension(const QString& path);

// The folder of a picked file, ending with "/": the path without its last
// component. A file in the root gives "/"; a bare name, which the pickers
// never return, gives an empty text.
[[nodiscard]] QString folderOfFile(const QString& path);

// `folder` with "/" appended unless it already ends with one.
[[nodiscard]] QString withFinalSeparator(const QString& folder);

}  // namespace quorvane

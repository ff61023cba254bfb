// Takes the screenshots of docs/screenshots: the main window with the example
// files picked, the output window after a run over them, and the About box.
//
//   quorvane-gui-screenshots OUTPUT_DIR REFERENCE QUERY
//
// The pickers answer with REFERENCE and QUERY (each needs an extension the
// window reads: .fna, .fas or .txt); the results of the run are written
// beside QUERY.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "app/app_icon.h"
#include "app/pickers.h"
#include "app/quorvane_dlg.h"
#include "output/modal_presenter.h"

namespace {

using quorvane::FilePickRequest;

class ScriptedPickers final : public quorvane::Pickers {
public:
    ScriptedPickers(QString reference, QString query) : reference_(std::move(reference)), query_(std::move(query)) {}
    std::optional<QString> openFile(QWidget* /*owner*/, const FilePickRequest& request) override {
        return request.title == QStringLiteral("Open Reference File") ? reference_ : query_;
    }
    std::optional<QString> chooseFolder(QWidget* /*owner*/, const QString& /*text*/,
                                        const QString& /*directory*/) override {
        return std::nullopt;
    }

private:
    QString reference_;
    QString query_;
};

// Shows each window as the user would see it, saves a picture of it and
// closes it again.
class Photographer final : public quorvane::ModalPresenter {
public:
    explicit Photographer(QDir folder) : folder_(std::move(folder)) {}

    void showError(QWidget* /*owner*/, const QString& message) override {
        std::fprintf(stderr, "quorvane-gui-screenshots: the window reported: %s\n", qPrintable(message));
        failed_ = true;
    }
    int runModal(QDialog& dialog) override {
        const QString name = dialog.objectName() == QStringLiteral("COutput") ? QStringLiteral("output-window.png")
                                                                              : QStringLiteral("about-box.png");
        dialog.show();
        if (!save(dialog, name)) failed_ = true;
        if (name == QStringLiteral("output-window.png")) outputShown_ = true;
        dialog.hide();
        return QDialog::Accepted;
    }
    bool save(QWidget& window, const QString& name) {
        QApplication::processEvents();
        const QString path = folder_.filePath(name);
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "quorvane-gui-screenshots: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    [[nodiscard]] bool succeeded() const { return outputShown_ && !failed_; }

private:
    QDir folder_;
    bool failed_ = false;
    bool outputShown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(quorvane::applicationIcon());
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorvane-gui-screenshots OUTPUT_DIR REFERENCE QUERY\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    ScriptedPickers pickers(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(),
                            QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath());
    Photographer photographer(folder);

    quorvane::CQuorvaneDlg dialog(pickers, photographer);
    dialog.show();
    dialog.OnBrowseReference();
    dialog.OnBrowseQuery();
    if (!photographer.save(dialog, QStringLiteral("main-window.png"))) return 1;
    dialog.OnAbout();
    dialog.OnCompute();
    return photographer.succeeded() ? 0 : 1;
}

// Takes the screenshots of docs/screenshots: the main window with the example
// files picked, the output window after a run over them, its charts window,
// and the About box.
//
//   quorvane-gui-screenshots OUTPUT_DIR REFERENCE QUERY
//
// The pickers answer with REFERENCE and QUERY (each needs an extension the
// window reads: .fna, .fas or .txt); the results of the run are written
// beside QUERY. The reference genes marked in the charts are the names
// (first words of the FASTA titles) of REFERENCE.
//
// Where the run has written no gene table beside the score file, one is made
// for the pictures from the score file and the FASTA titles of QUERY: gene
// name and description, CAI and RCA, every other value NA.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableView>
#include <cstdio>

#include "window/app_icon.h"
#include "window/pickers.h"
#include "window/quorvane_dlg.h"
#include "output_window/gene_table.h"
#include "output_window/modal_presenter.h"
#include "output_window/output_dialog.h"
#include "output_window/score_table_model.h"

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

// The FASTA titles of a file, without their ">".
QStringList fastaTitles(const QString& path) {
    QStringList titles;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return titles;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('>')) titles << QString::fromUtf8(line.mid(1));
    }
    return titles;
}

QString firstWord(const QString& title) { return title.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0); }

// A gene table for the pictures, from the score file and the query's titles.
bool writeStandInGeneTable(const quorvane::ScoreTableModel& scores, const QStringList& titles, const QString& path) {
    if (titles.size() != scores.rowCount()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray text = "gene\tdescription\tlength\tcodons\tambiguous_codons\tdropped_letters\tgc\tgc3s\tenc\tcai\trca\n";
    const auto value = [](const QString& cell) {
        return quorvane::isNotANumberText(cell) || cell.contains(QLatin1String("inf")) ? QByteArray("NA")
                                                                                        : cell.trimmed().toUtf8();
    };
    for (int row = 0; row < scores.rowCount(); ++row) {
        const QString& title = titles[row];
        const QString name = firstWord(title);
        const QString description = title.mid(name.size()).trimmed();
        text += name.toUtf8() + '\t' + description.toUtf8() + "\tNA\tNA\tNA\tNA\tNA\tNA\tNA\t" +
                value(scores.cellText(row, 1)) + '\t' + value(scores.cellText(row, 2)) + '\n';
    }
    file.write(text);
    return file.commit();
}

// Shows each window as the user would see it, saves a picture of it and
// closes it again.
class Photographer final : public quorvane::ModalPresenter {
public:
    Photographer(QDir folder, QString reference, QString query)
        : folder_(std::move(folder)), reference_(std::move(reference)), query_(std::move(query)) {}

    void showError(QWidget* /*owner*/, const QString& message) override {
        std::fprintf(stderr, "quorvane-gui-screenshots: the window reported: %s\n", qPrintable(message));
        failed_ = true;
    }
    std::optional<QString> saveFile(QWidget* /*owner*/, const quorvane::FileSaveRequest& /*request*/) override {
        return std::nullopt;
    }
    int runModal(QDialog& dialog) override {
        const QString kind = dialog.objectName();
        if (kind == QStringLiteral("COutput")) {
            photographOutput(static_cast<quorvane::COutput&>(dialog));
        } else if (kind == QStringLiteral("ChartsWindow")) {
            dialog.resize(1000, 640);
            dialog.show();
            if (!save(dialog, QStringLiteral("charts-window.png"))) failed_ = true;
            chartsShown_ = true;
            dialog.hide();
        } else {
            dialog.show();
            if (!save(dialog, QStringLiteral("about-box.png"))) failed_ = true;
            dialog.hide();
        }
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
    [[nodiscard]] bool succeeded() const { return outputShown_ && chartsShown_ && !failed_; }

private:
    void photographOutput(quorvane::COutput& output) {
        const QString genes = QString::fromStdString(quorvane::geneTableFileFor(output.scoreFile()));
        if (!QFileInfo::exists(genes) && !writeStandInGeneTable(output.scores(), fastaTitles(query_), genes)) {
            std::fprintf(stderr, "quorvane-gui-screenshots: cannot make a gene table at %s\n", qPrintable(genes));
            failed_ = true;
        }
        output.setGeneTableFile(genes.toStdString());
        QStringList referenceGenes;
        for (const QString& title : fastaTitles(reference_)) referenceGenes << firstWord(title);
        output.setReferenceGenes(referenceGenes);
        output.show();
        if (!save(output, QStringLiteral("output-window.png"))) failed_ = true;
        outputShown_ = true;
        output.OnCharts();
        output.hide();
    }

    QDir folder_;
    QString reference_;
    QString query_;
    bool failed_ = false;
    bool outputShown_ = false;
    bool chartsShown_ = false;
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
    const QString reference = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString query = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    ScriptedPickers pickers(reference, query);
    Photographer photographer(folder, reference, query);

    quorvane::CQuorvaneDlg dialog(pickers, photographer);
    dialog.show();
    dialog.OnBrowseReference();
    dialog.OnBrowseQuery();
    if (!photographer.save(dialog, QStringLiteral("main-window.png"))) return 1;
    dialog.OnAbout();
    dialog.OnCompute();
    return photographer.succeeded() ? 0 : 1;
}

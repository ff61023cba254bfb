#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class QTableView;

namespace quorvane {

class GeneTable;
class ModalPresenter;
class ScoreSortProxy;
class ScoreTableModel;

// The modal "Output" window that ends a complete run: it reads the score file
// of the run back from disk and lists it, one row per query
// sequence, in a monospace font with grid lines. With the run's gene table
// beside it, a leading "Gene" column names each row. It computes nothing;
// all it shows comes from the files.
//
// The list sorts by a column when its header is clicked, selects rows
// (Ctrl+A: all of them), and copies the selected rows as tab-separated text
// (Ctrl+C). Its context menu copies, exports the gene table and opens the
// charts.
class COutput : public QDialog {
    Q_OBJECT

public:
    // `scoreFile` is the path of the score file (output folder + output name
    // + "_Output.csv"); failures are shown through `presenter`.
    COutput(std::string scoreFile, ModalPresenter& presenter, QWidget* parent = nullptr);
    // The same, with the gene table `geneTableFile` (NAME_Genes.tsv) naming
    // the rows when it exists and has as many rows as the score file.
    COutput(std::string scoreFile, std::string geneTableFile, ModalPresenter& presenter, QWidget* parent = nullptr);
    ~COutput() override;

    [[nodiscard]] const std::string& scoreFile() const { return m_scoreFile; }
    [[nodiscard]] QTableView* outputList() const { return m_outputList; }
    [[nodiscard]] const ScoreTableModel& scores() const { return *m_scores; }

    // Reads `path` as the gene table (an empty path: none); the list shows
    // gene names when its rows match the score file's.
    void setGeneTableFile(const std::string& path);
    // The names of the reference genes, marked in the charts where they are
    // among the query genes.
    void setReferenceGenes(const QStringList& names) { m_referenceGenes = names; }
    // The NCBI translation table of the run: the caption names it when it is
    // not the standard code (1), as "Output — genetic code 11".
    void setGeneticCode(int id);
    // One line on the query's predicted growth (a run's growthSummary),
    // shown under the list and in the charts' caption; empty: none, and the
    // list takes the room.
    void setGrowth(const QString& line);
    [[nodiscard]] QString growth() const;

    [[nodiscard]] QAction* copyAction() const { return m_copyAction; }
    [[nodiscard]] QAction* exportAction() const { return m_exportAction; }
    [[nodiscard]] QAction* chartsAction() const { return m_chartsAction; }

    // The selected rows in the order shown, after a line of column titles:
    // cells separated by tabs, each line ended by "\n". Empty with no
    // selection.
    [[nodiscard]] QString selectedRowsText() const;

public slots:
    void OnCopy();
    void OnExportGeneTable();
    void OnCharts();

private:
    void OnInitDialog();
    void FillOutputList();
    void createActions();
    [[nodiscard]] bool writeShownTable(const QString& path) const;

    std::string m_scoreFile;
    ModalPresenter& m_presenter;
    QTableView* m_outputList = nullptr;
    ScoreTableModel* m_scores = nullptr;
    ScoreSortProxy* m_sorted = nullptr;
    std::shared_ptr<const GeneTable> m_genes;
    QStringList m_referenceGenes;
    QFont m_listFont;
    QLabel* m_growth = nullptr;
    QPushButton* m_okButton = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_chartsAction = nullptr;
    QAction* m_selectAllAction = nullptr;
};

}  // namespace quorvane

#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <memory>
#include <string>

#include "run/run_host.h"
#include "run/run_inputs.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class ModalPresenter;
class Pickers;
class RunProgressDialog;

// The main window, "RCA/CAI Calculator": the inputs of a run (reference and
// query set, as a file or pasted, output name and folder, the two logs), the
// three pickers, and "Compute ", which runs the analysis and ends in the
// output window. It holds the RunInputs of every run for as long as it lives.
// Its caption names the genetic code and the reference set chosen in the
// context menu when they are not the defaults ("RCA/CAI Calculator —
// genetic code 11, reference from annotation").
class CQuorvaneDlg : public QDialog {
    Q_OBJECT

public:
    // With the real file dialogs and message boxes.
    explicit CQuorvaneDlg(QWidget* parent = nullptr);
    // With stand-ins for the user's answers.
    CQuorvaneDlg(Pickers& pickers, ModalPresenter& presenter, QWidget* parent = nullptr);
    ~CQuorvaneDlg() override;

    [[nodiscard]] const RunInputs& inputs() const { return m_inputs; }
    [[nodiscard]] bool outputFolderFromQuery() const { return m_outputFolderFromQuery; }
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] QAction* aboutAction() const { return m_aboutAction; }
    // The context menu's "Genetic code" submenu: one checkable item per NCBI
    // translation table, the standard code checked at first.
    [[nodiscard]] QMenu* geneticCodeMenu() const { return m_geneticCodeMenu; }
    // The context menu's "Absent codons" submenu, beside "Genetic code": one
    // checkable item per rule for codons the reference set never shows,
    // "Pseudocount" checked at first.
    [[nodiscard]] QMenu* absentCodonsMenu() const { return m_absentCodonsMenu; }
    // The context menu's "Reference from annotation" and "Reference by
    // iteration": at most one checked; while one is, the reference set comes
    // from the query set and the reference box is neither read nor needed.
    [[nodiscard]] QAction* annotationReferenceAction() const { return m_annotationReferenceAction; }
    [[nodiscard]] QAction* iterativeReferenceAction() const { return m_iterativeReferenceAction; }

    // true: the controls are read into the run inputs; false: the controls
    // show the run inputs.
    void UpdateData(bool saveAndValidate);

    // Takes `path`, a full path, as the file of one side, as picking it with
    // that side's "Browse..." button does: the path box, the recorded
    // extension and the output folder follow it.
    void setInputFile(InputSide side, const QString& path);

    // The warnings of a finished run, all in one window the user can copy
    // from; nothing when there are none.
    void showRunWarnings(const QStringList& lines);

public slots:
    void OnCompute();
    void OnBrowseReference();
    void OnBrowseQuery();
    void OnBrowseOutputFolder();
    void OnAbout();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    class DialogRunHost;
    friend class DialogRunHost;

    void createControls();
    void createMenuItems();
    void referenceSourceChosen();
    void showChoices();
    void OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
    void browseForFile(InputSide side);

    // The GUI side of a run.
    void showRunError(const std::string& message);
    // The output window over the score file and, beside it, the gene table;
    // `referenceGenes` are marked in its charts; `growth` is the line on the
    // predicted growth (none when empty).
    void showRunResults(const std::string& scoreFile, const std::string& geneTableFile,
                        const QStringList& referenceGenes = {}, int geneticCode = 1, const QString& growth = {});
    void showRunProgress(const RunProgress& progress);
    void beginBusy();
    void endBusy();

    Pickers& m_pickers;
    ModalPresenter& m_presenter;

    RunInputs m_inputs;
    bool m_outputFolderFromQuery = false;
    bool m_running = false;
    bool m_busyShown = false;

    QLineEdit* m_referenceFileEdit = nullptr;
    QLineEdit* m_queryFileEdit = nullptr;
    QPlainTextEdit* m_referenceTextEdit = nullptr;
    QPlainTextEdit* m_queryTextEdit = nullptr;
    QLineEdit* m_outputNameEdit = nullptr;
    QLineEdit* m_outputFolderEdit = nullptr;
    QCheckBox* m_logMatricesCheck = nullptr;
    QCheckBox* m_logVerboseCheck = nullptr;
    QPushButton* m_exitButton = nullptr;
    QPushButton* m_computeButton = nullptr;
    QPushButton* m_browseReferenceButton = nullptr;
    QPushButton* m_browseQueryButton = nullptr;
    QPushButton* m_browseOutputFolderButton = nullptr;
    QGroupBox* m_referenceGroup = nullptr;
    QGroupBox* m_queryGroup = nullptr;
    QGroupBox* m_outputGroup = nullptr;
    QGroupBox* m_logGroup = nullptr;
    QGroupBox* m_processGroup = nullptr;
    QFont m_groupFont;
    QAction* m_aboutAction = nullptr;
    QMenu* m_geneticCodeMenu = nullptr;
    QMenu* m_absentCodonsMenu = nullptr;
    QAction* m_annotationReferenceAction = nullptr;
    QAction* m_iterativeReferenceAction = nullptr;
    RunProgressDialog* m_progress = nullptr;
};

}  // namespace quorvane

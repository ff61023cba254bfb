#pragma once

#include <QDialog>
#include <QFont>

#include "run/run_inputs.h"

class QPushButton;
class QTableView;

namespace quorvane {

class ModalPresenter;
class ScoreTableModel;

// The modal "Output" window that ends a complete run: it reads the score file
// named by the run inputs back from disk and lists it, one row per query
// sequence, in a monospace font with grid lines. It computes nothing; all it
// shows comes from the file.
class COutput : public QDialog {
    Q_OBJECT

public:
    // `inputs` names the score file (outputFolder + outputName +
    // "_Output.csv") as they hold it when the window is made; failures are
    // shown through `presenter`, owned by this window.
    COutput(const RunInputs& inputs, ModalPresenter& presenter, QWidget* parent = nullptr);
    ~COutput() override;

    [[nodiscard]] QTableView* outputList() const { return m_outputList; }
    [[nodiscard]] const ScoreTableModel& scores() const { return *m_scores; }

private:
    void OnInitDialog();
    void FillOutputList();

    const RunInputs& m_inputs;
    ModalPresenter& m_presenter;
    QTableView* m_outputList = nullptr;
    ScoreTableModel* m_scores = nullptr;
    QFont m_listFont;
    QPushButton* m_okButton = nullptr;
};

}  // namespace quorvane

#pragma once

#include <QDialog>

#include "run/run_host.h"

class QLabel;
class QProgressBar;

namespace quorvane {

// The modal busy window of a run: what the run is doing and how far it has
// read. It has no cancel: a run cannot be stopped half way, and the window
// refuses Escape and the close box.
class RunProgressDialog final : public QDialog {
    Q_OBJECT

public:
    explicit RunProgressDialog(QWidget* parent = nullptr);

    // Shows the state of a run: the stage as text (with the number of query
    // sequences done, once there are any), and the share of the input read,
    // or a busy bar when the input's size is not known.
    void showProgress(const RunProgress& progress);

    [[nodiscard]] QString stageText() const;
    [[nodiscard]] QProgressBar* bar() const { return bar_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* stage_;
    QProgressBar* bar_;
};

}  // namespace quorvane

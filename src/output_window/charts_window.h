#pragma once

#include <QDialog>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;

namespace quorvane {

class ModalPresenter;

// One scored gene: its name and scores (NaN where not defined).
struct GeneScore {
    QString name;
    double cai = std::numeric_limits<double>::quiet_NaN();
    double rca = std::numeric_limits<double>::quiet_NaN();
};

// The "Charts" window of a run: CAI against RCA for every gene with both
// scores, the reference genes marked among them, and the distributions of
// CAI and RCA with the median of the reference genes marked. Hovering a
// point names its gene; "Save image..." writes the charts as PNG or SVG.
//
// Up to kMostPointsDrawn genes are drawn one marker each. Past that the
// scatter is drawn with OpenGL where the platform has it; where it has not
// (the offscreen platform, a remote display without GL), the plane is cut
// into a kBinsAcross x kBinsUp grid and each occupied cell is drawn as one
// marker at its first gene, so the window stays responsive with a hundred
// thousand genes while no outlier is lost.
class ChartsWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMostPointsDrawn = 6000;
    static constexpr int kBinsAcross = 100;
    static constexpr int kBinsUp = 60;
    static constexpr int kHistogramBins = 40;

    enum class Score { Cai, Rca };

    ChartsWindow(std::vector<GeneScore> genes, ModalPresenter& presenter, QWidget* parent = nullptr);
    ~ChartsWindow() override;

    // The names of the reference genes; those among the genes (same name)
    // are marked in the scatter, and their medians in the histograms.
    void setReferenceGenes(const QStringList& names);
    // The reference genes by their index among the genes, as the gene
    // table's reference column flags them.
    void setReferenceRows(std::vector<int> rows);
    // One line on the query's predicted growth, shown in the caption after
    // "Charts"; empty: none.
    void setGrowth(const QString& line);

    [[nodiscard]] QScatterSeries* genePoints() const { return m_genePoints; }
    [[nodiscard]] QScatterSeries* referencePoints() const { return m_referencePoints; }
    // Genes with both scores: those in the scatter.
    [[nodiscard]] int genesPlotted() const { return static_cast<int>(m_plotted.size()); }
    [[nodiscard]] bool usesOpenGL() const { return m_openGL; }
    [[nodiscard]] bool binned() const { return m_binned; }
    // The median of the reference genes among the genes, when there are any.
    [[nodiscard]] std::optional<double> referenceMedian(Score score) const;
    // The gene counts of a histogram's bins, lowest values first.
    [[nodiscard]] std::vector<int> histogram(Score score) const;
    [[nodiscard]] QString summary() const;
    // What hovering `point` of `series` names (also shown as a tooltip).
    [[nodiscard]] QString hoverText() const { return m_hoverText; }
    // The part of the window that "Save image..." writes.
    [[nodiscard]] QWidget* chartsArea() const { return m_chartsArea; }

    // Writes the charts to `path`: SVG when it ends with ".svg", PNG
    // otherwise. false when the file could not be written.
    bool saveImage(const QString& path);

public slots:
    void OnSaveImage();

private:
    struct Plotted {
        double rca;
        double cai;
        int gene;  // index in m_genes
    };
    struct Marker {
        int gene;   // the gene drawn
        int count;  // genes behind this marker
    };

    void buildScatter();
    void buildHistogram(Score score);
    void markReferences();
    void showHover(const std::vector<Marker>& markers, const QScatterSeries* series, const QPointF& point,
                   bool state);
    [[nodiscard]] std::vector<Marker> binnedMarkers() const;
    [[nodiscard]] bool saveSvg(const QString& path);

    ModalPresenter& m_presenter;
    std::vector<GeneScore> m_genes;
    std::vector<Plotted> m_plotted;
    std::vector<int> m_referenceGenes;  // indices in m_genes
    bool m_openGL = false;
    bool m_binned = false;

    QWidget* m_chartsArea = nullptr;
    QLabel* m_summary = nullptr;
    QChartView* m_scatterView = nullptr;
    QChartView* m_histogramViews[2] = {nullptr, nullptr};
    QScatterSeries* m_genePoints = nullptr;
    QScatterSeries* m_referencePoints = nullptr;
    QLineSeries* m_medianLines[2] = {nullptr, nullptr};
    double m_histogramLow[2] = {0.0, 0.0};
    double m_histogramWidth[2] = {1.0, 1.0};
    std::vector<int> m_histogramCounts[2];
    std::vector<Marker> m_geneMarkers;       // by point of m_genePoints
    std::vector<Marker> m_referenceMarkers;  // by point of m_referencePoints
    QPushButton* m_saveButton = nullptr;
    QString m_hoverText;
};

}  // namespace quorvane

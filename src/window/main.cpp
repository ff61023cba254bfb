// quorvane-gui: the desktop window. `quorvane-gui [REFERENCE [QUERY]]` opens
// it with the two files filled in; --help and --version answer on the
// terminal without opening a window, so they work without a display.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "window/quorvane_app.h"

namespace {

constexpr int kExitUsage = 2;
constexpr qsizetype kMostFiles = 2;

void describeArguments(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane: codon usage bias of protein-coding genes, in a desktop window. Derives codon\n"
        "statistics from a reference set of highly expressed genes and scores every gene of a\n"
        "query set with the Codon Adaptation Index (CAI) and the Relative Codon Adaptation\n"
        "index (RCA). The files named on the command line are filled in as if picked with the\n"
        "window's Browse... buttons; the run starts when Compute is pressed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("REFERENCE"),
                                 QStringLiteral("the reference set (highly expressed genes)"),
                                 QStringLiteral("[REFERENCE"));
    parser.addPositionalArgument(QStringLiteral("QUERY"), QStringLiteral("the query set"),
                                 QStringLiteral("[QUERY]]"));
}

int usageError(const QString& message) {
    std::fprintf(stderr, "quorvane-gui: error: %s\n", qPrintable(message));
    return kExitUsage;
}

bool tooManyFiles(const QCommandLineParser& parser) { return parser.positionalArguments().size() > kMostFiles; }

const char* const kTooManyFiles = "at most two files can be named: REFERENCE and QUERY";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-gui"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QCommandLineParser parser;
    describeArguments(parser);

    // The answers that need no window come before the window system is
    // opened. An option unknown here may be one of Qt's own (-platform,
    // -style, ...), which the application takes out of the arguments: the
    // arguments are then read again below.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (parser.parse(arguments)) {
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
            parser.isSet(QStringLiteral("version"))) {
            const QCoreApplication terminal(argc, argv);
            parser.process(terminal);  // prints the answer and ends the program
        }
        if (tooManyFiles(parser)) return usageError(QLatin1String(kTooManyFiles));
    }

    quorvane::CQuorvaneApp app(argc, argv);
    if (!parser.parse(QCoreApplication::arguments())) return usageError(parser.errorText());
    parser.process(app);  // --help and --version given beside one of Qt's options
    if (tooManyFiles(parser)) return usageError(QLatin1String(kTooManyFiles));
    if (app.InitInstance(parser.positionalArguments())) return quorvane::CQuorvaneApp::exec();
    return 0;
}

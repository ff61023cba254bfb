#pragma once

#include <QApplication>
#include <QStringList>

namespace quorvane {

class CQuorvaneDlg;

// The application: one instance, made by main.
class CQuorvaneApp : public QApplication {
    Q_OBJECT

public:
    CQuorvaneApp(int& argc, char** argv);

    // Shows the main window modally, with the files named on the command
    // line filled in (see openFiles). Returns false once it has closed,
    // whatever closed it: the application then ends.
    bool InitInstance(const QStringList& files = {});
};

// The reverse-DNS name of the application: its desktop entry, icon and
// AppStream metadata are installed under this name.
inline constexpr char kApplicationId[] = "io.github.quorvane.Quorvane";

// Fills the main window with the files named on the command line: the first
// is the reference set, the second the query set, each taken as if picked
// with its "Browse..." button. A relative name is taken from the current
// directory. Names past the second are ignored.
void openFiles(CQuorvaneDlg& dialog, const QStringList& files);

}  // namespace quorvane

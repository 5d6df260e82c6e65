// grab_window WINDOW-ID FILE.png: saves a picture of an X window as it is on the screen (used to
// remake the README's picture of the console; run on the program's X server).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grab_window WINDOW-ID FILE.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool ok = false;
    WId id = QString(argv[1]).toULongLong(&ok, 0);
    QPixmap shot = ok ? app.primaryScreen()->grabWindow(id) : QPixmap();
    if (shot.isNull() || !shot.save(argv[2], "PNG")) {
        std::fprintf(stderr, "grab_window: no picture of window %s saved to %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}

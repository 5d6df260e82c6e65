// The host: puts the main library and the pipeline library on the library list, in this order,
// and starts the application object.
#include <QApplication>

#include "runtime/library.h"

extern "C" void t4rxprtm_register(rt::LibraryList& list);
extern "C" void t4rxpp2k_register(rt::LibraryList& list);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    t4rxprtm_register(rt::LibraryList::instance());
    t4rxpp2k_register(rt::LibraryList::instance());
    return 0;
}

#include "pictures.h"

#include <map>
#include <string>

#include "runtime/core/builtins.h"

namespace shell {

QPixmap picture(std::string_view name) {
    static const std::map<std::string, const char*> files = {
        {"c:\\korel2010\\korel2010.bmp", "korel2010"}, {"c:\\korel\\orgniser\\orgpic.bmp", "orgpic"},
        {"person", "person"},       {"retrieve!", "retrieve"}, {"next5!", "next5"},
        {"update!", "update"},      {"insert5!", "insert5"},   {"help!", "help"},
        {"search!", "search"},      {"showwatch!", "showwatch"}, {"custom026!", "custom026"},
        {"run!", "run"},            {"exit!", "exit"},
    };
    auto it = files.find(rt::lower(name));
    if (it == files.end()) return {};
    return QPixmap(QString(":/shell/pictures/%1.png").arg(it->second));
}

} // namespace shell

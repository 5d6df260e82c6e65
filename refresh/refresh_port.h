#pragma once
// What the refresh's work reports to: the window's error list lb_msg and its status line st_mess.
// GUI thread only, like the window.
#include <string>

namespace refresh {

class RefreshPort {
public:
    virtual ~RefreshPort() = default;
    // lb_msg's AddItem: the line goes after the last one; nothing is ever removed.
    virtual void addMessage(const std::string& line) = 0;
    // st_mess's text, shown at once.
    virtual void setStatus(const std::string& text) = 0;
    // lb_msg's SetRedraw(TRUE).
    virtual void redrawMessages() = 0;
};

} // namespace refresh

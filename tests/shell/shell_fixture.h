#pragma once
// Common ground of the shell's tests: the main library's objects on a fresh library list,
// scripted dialogs, an empty registry key, fresh globals, and a way to act on a modal window
// while Open waits on it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/script/window.h"

namespace shelltest {

// Windows opened through the fake library: name and the numeric parameter at the time.
struct Opened {
    std::string name;
    double parm;
    std::string stringParm;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers a recording stand-in for a window that another library provides.
    void fakeWindow(const std::string& name);
    // Runs action; each time a modal window is up while it runs, handle gets it (and should close
    // it). Returns the object names of the modal windows in the order they came up.
    std::vector<std::string> withModal(const std::function<void()>& action,
                                       const std::function<void(QWidget*)>& handle);
    // The visible top-level window with that object name, or nullptr.
    static QWidget* window(const std::string& name);
    static void closeAll();
    void clearRegistry();

    rt::ScriptedDialogs dlg;
    std::shared_ptr<rt::Library> mainLib, fakeLib;
    std::vector<Opened> opened;
};

} // namespace shelltest

#pragma once
// Driving windows in tests: what the operator's clicks do, by control name.
#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace testui {

// Picks the item of the drop-down list named combo as the operator would, firing its selection event.
inline void choose(QWidget& w, const char* combo, const std::string& item) {
    auto* c = w.findChild<QComboBox*>(combo);
    ASSERT_TRUE(c) << combo;
    int i = c->findText(QString::fromStdString(item));
    ASSERT_GE(i, 0) << item << " is not in " << combo;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace testui

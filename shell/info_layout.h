#pragma once
// Shared look of the information windows: blue value fields with a lowered border on silver,
// a blue group caption, the contact text box, and their layout. GUI thread only.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>
#include <vector>

namespace shell {

QLabel* infoLabel(QWidget* parent, const char* name, const QString& text);
QLabel* valueField(QWidget* parent, const char* name);
QGroupBox* blueGroup(QWidget* parent, const char* name, const QString& caption);
QPlainTextEdit* contactBox(QWidget* parent);
void silverBackground(QWidget& w);

// An information window's layout, top to bottom: the contact heading and box, the group with each
// label beside its value, then the buttons left to right, the last one apart at the right.
void layoutInfoWindow(QWidget& w, QLabel* heading, QPlainTextEdit* contact, QGroupBox* group,
                      const std::vector<std::pair<QLabel*, QLabel*>>& rows, const std::vector<QPushButton*>& buttons);

} // namespace shell

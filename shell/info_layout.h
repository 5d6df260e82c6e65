#pragma once
// Shared look of the information windows: blue value fields with a lowered border on silver,
// a blue group caption, the contact text box. GUI thread only.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace shell {

QLabel* infoLabel(QWidget* parent, const char* name, const QString& text);
QLabel* valueField(QWidget* parent, const char* name);
QGroupBox* blueGroup(QWidget* parent, const char* name, const QString& caption);
QPlainTextEdit* contactBox(QWidget* parent);
void silverBackground(QWidget& w);

} // namespace shell

// The Qt headers most of the window's files include, precompiled once per
// target (target_precompile_headers in ui/, ui/forms/ and tests/ui/):
// parsing them took about 7 s of every such file's compile.
#pragma once

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace kalmor {

// How a navigation button opens its window.
enum class OpenMode { NewDocument, SingleInstance, NewReport, Modal, NewPlain, CloseFrame };

// One button of the navigation window. The same table seeds the permission catalogue, so a
// button and its catalogue row can never disagree.
struct NavButton {
    int tab;            // 0..7, see NavTabs()
    QString caption;
    int tag;            // permission number, 0 for the five buttons without one
    QString window;     // class name of the window it opens, empty for "退出系统"
    OpenMode mode;
    bool hidden;
};

// The eight tabs, in order.
const QStringList &NavTabs();
// Every button, in tab order.
const QList<NavButton> &NavButtons();

// Default flags of a catalogue row (SY, XZ, XG, SC, DY, SH); -1 is "not applicable".
struct RightFlags {
    int sy, xz, xg, sc, dy, sh;
};
RightFlags DefaultRights(int tag);

// Permission groups and modules: groups "基本权限", "其他权限"; one module per tab.
const QStringList &PermissionGroups();
const QStringList &PermissionModules();

}  // namespace kalmor

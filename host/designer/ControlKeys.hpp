#pragma once

// The designer's Ctrl keys as the character each one types, in one place for its windows, its
// menus and its tests.
namespace Designer::ControlKeys {

constexpr char CtrlA = '\x01';
constexpr char CtrlC = '\x03';
constexpr char CtrlD = '\x04';
constexpr char CtrlQ = '\x11';
constexpr char CtrlR = '\x12';
constexpr char CtrlS = '\x13';
constexpr char CtrlV = '\x16';
constexpr char CtrlW = '\x17';
constexpr char CtrlX = '\x18';
constexpr char CtrlY = '\x19';
constexpr char CtrlZ = '\x1a';

}  // namespace Designer::ControlKeys

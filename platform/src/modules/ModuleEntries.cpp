/*
 * Defines the Initialization and Finalization entries of the library's modules, each with an empty
 * body. They touch no state and do not call one another, so a caller may run them in whatever
 * order and as often as it likes, with no effect.
 */
#include "vcl/ModuleEntries.hpp"

// Nothing to set up or tear down: see the header.
void System::Initialization() {}
void System::Finalization() {}
void SysUtils::Initialization() {}
void SysUtils::Finalization() {}
void ActiveX::Initialization() {}
void ActiveX::Finalization() {}
void Consts::Initialization() {}
void Consts::Finalization() {}
void TypInfo::Initialization() {}
void TypInfo::Finalization() {}
void Classes::Initialization() {}
void Classes::Finalization() {}
void Graphics::Initialization() {}
void Graphics::Finalization() {}
void Printers::Initialization() {}
void Printers::Finalization() {}
void Forms::Initialization() {}
void Forms::Finalization() {}
void Menus::Initialization() {}
void Menus::Finalization() {}
void Controls::Initialization() {}
void Controls::Finalization() {}
void StdCtrls::Initialization() {}
void StdCtrls::Finalization() {}
void ExtCtrls::Initialization() {}
void ExtCtrls::Finalization() {}

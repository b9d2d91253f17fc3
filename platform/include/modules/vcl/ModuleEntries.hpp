#pragma once
#if !defined(VCL30_LAYER_MODULES)
#error "vcl/ModuleEntries.hpp is of the platform's modules layer, which this code does not link"
#endif

// The initialization and finalization entries of the platform's modules, which the module
// tables of packages built on the platform refer to. The platform's modules set up their state
// on first use, so none of these has work to do; they exist so that every package's table can
// name the modules it was built with, and the loader can run them in the table's order.
namespace System {
void Initialization();
void Finalization();
}  // namespace System
namespace SysUtils {
void Initialization();
void Finalization();
}  // namespace SysUtils
namespace ActiveX {
void Initialization();
void Finalization();
}  // namespace ActiveX
namespace Consts {
void Initialization();
void Finalization();
}  // namespace Consts
namespace TypInfo {
void Initialization();
void Finalization();
}  // namespace TypInfo
namespace Classes {
void Initialization();
void Finalization();
}  // namespace Classes
namespace Graphics {
void Initialization();
void Finalization();
}  // namespace Graphics
namespace Printers {
void Initialization();
void Finalization();
}  // namespace Printers
namespace Forms {
void Initialization();
void Finalization();
}  // namespace Forms
namespace Menus {
void Initialization();
void Finalization();
}  // namespace Menus
namespace Controls {
void Initialization();
void Finalization();
}  // namespace Controls
namespace StdCtrls {
void Initialization();
void Finalization();
}  // namespace StdCtrls
namespace ExtCtrls {
void Initialization();
void Finalization();
}  // namespace ExtCtrls

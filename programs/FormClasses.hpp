#pragma once

namespace FormProgram {

// Makes the classes that a program's forms may name known to the class registry: the form, the
// component linked into the program and the platform's controls of the designer's palette. The
// build's check and the program itself read forms with the same classes, so that what passed the
// check is what the program can create.
void RegisterFormClasses();

}  // namespace FormProgram

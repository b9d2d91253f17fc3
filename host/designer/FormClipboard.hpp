#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DesignSession.hpp"

// Cut, copy, paste and duplicate of components as form text: the text a form file holds for
// them, so that a paste into another form, another designer or an editor gives the same
// components.
namespace Designer {

// The components cut, copy and duplicate take: those chosen on the form, in the form's order,
// never the form itself; none while only the form is chosen.
std::vector<Classes::TComponent*> ChosenComponents(const TDesignSession& session);

// Their form file text, one block after another, as a form file holds them.
std::string ComponentsText(const std::vector<Classes::TComponent*>& components);

// A paste that is refused, and why in plain words; the form is left as it was.
class EPasteRefused : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Pastes form text onto the session's form, as one step that undo takes back: the text is read
// as a form file is read, with its limits and every check; a component whose name the form has
// already takes the next free name of its class (Horolan3...); the controls stand a grid step
// right of and below where the text places them, further while a control of the form already
// stands at that place, and inside the form. What was pasted is chosen and returned.
// `source` names the text in what a refusal says ("the clipboard"); `step` is the designer's
// grid step on the screen in use (a terminal's cell where that is larger).
std::vector<Classes::TComponent*> PasteComponents(TDesignSession& session, std::string_view text,
                                                  std::string_view source,
                                                  Types::TSize step = {8, 8});

}  // namespace Designer

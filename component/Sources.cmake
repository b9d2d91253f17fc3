# The component's sources: the library Horlan is made of them, and so is the form programs'
# check, which builds the component into itself to stand alone on the build machine.
set(HOROLAN_COMPONENT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptionText.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/Horlan.cpp)

/*
 * Defines the shared options and input state; a new input resets only the state.
 */
#include "input.h"

kov_options options;
kov_input input;

void input_begin(const char *name)
{
    input = kov_input();
    input.name = name;
}

bool add_given(std::string_view name_value)
{
    // The first = splits, so A=B=C gives A the value B=C.
    std::size_t eq = name_value.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == name_value.size())
        return false;
    options.given.push_back({std::string(name_value.substr(0, eq)), std::string(name_value.substr(eq + 1))});
    return true;
}

#include "input.h"

kov_options options;
kov_input input;

void input_begin(const char *name)
{
    input = kov_input();
    input.name = name;
}

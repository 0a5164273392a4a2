#include "game/register_components.h"

void game::RegisterAllComponents() {}

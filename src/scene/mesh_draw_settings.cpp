/*
 * Defines the one program-wide MeshDrawSettings object, starting from the header's default values.
 */
#include "scene/mesh_draw_settings.h"

MeshDrawSettingsValues MeshDrawSettings;

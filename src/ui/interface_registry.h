// The settings store the interface reads its "Interface" values from: the program's own unless a test put
// another in its place.
#pragma once

namespace plat {
class Registry;
}

plat::Registry& InterfaceRegistry();
// nullptr restores the program's store.
void SetInterfaceRegistry(plat::Registry* registry);

/*
 * Forwards descriptor lookups through one replaceable function pointer and answers null for every
 * code while none is set.
 */
#include "vehicles/order_services.h"

namespace {

OrderDescriptorFinder& Finder()
{
    static OrderDescriptorFinder finder = nullptr;
    return finder;
}

} // namespace

void SetOrderDescriptorFinder(OrderDescriptorFinder finder)
{
    Finder() = finder;
}

const COrderDescriptor* FindOrderDescriptor(int32_t code)
{
    return Finder() ? Finder()(code) : nullptr;
}

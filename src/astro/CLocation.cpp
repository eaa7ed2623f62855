#include "CLocation.h"

CLocation* GetLocation()
{
    // Deliberately never destroyed: listeners and readers may outlive static destruction order.
    static CLocation* const location = new CLocation();
    return location;
}

// The texmap's string table as its resource script holds it, without loading a module.
#include <sdk/types.h>

const MCHAR* GetResourceString(int id) {
    switch (id) {
        case 10041: return _M("Phase");
        case 10073: return _M("Coordinates");
        case 10080: return _M("Color 1");
        case 10081: return _M("Color 2");
        case 10098: return _M("Noise Size");
        case 10100: return _M("Output");
        case 10120: return _M("Levels");
        case 10122: return _M("Parameters");
        case 30313: return _M("Low Threshold");
        case 30314: return _M("High Threshold");
        case 30411: return _M("Grainfield");
        default: return nullptr;
    }
}

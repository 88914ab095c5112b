// Parameter blocks: numbered, typed parameters of a plug-in object, each held by a
// constant or a keyframed controller.
//
// A new block holds zero in every parameter. Getters narrow the caller's validity
// interval: a constant leaves it, an animated parameter narrows it to the instant asked
// for where the value changes with time, or to the constant stretch before its first or
// after its last key. Every setter makes the block send its owners REFMSG_CHANGE.
// Keyframed values interpolate linearly between keys.
//
// Threads: getters are safe from many threads while nothing writes; setters run on the
// user-interface thread.
#pragma once
#include "color.h"
#include "point3.h"
#include "ref.h"

enum ParamType : int {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,
    TYPE_POINT3 = 3,
    TYPE_BOOL = 4,
};

class UserType;

struct ParamBlockDesc {
    ParamType type;
    UserType* user;
    BOOL animatable;
};

struct ParamBlockDescID {
    ParamType type;
    UserType* user;
    BOOL animatable;
    DWORD id;
};

// One layout of a block: its descriptors, their count and the version number.
class ParamVersionDesc {
public:
    constexpr ParamVersionDesc(ParamBlockDescID* d, int c, DWORD v)
        : desc(d), count(c), version(v) {}
    ParamBlockDescID* desc;
    int count;
    DWORD version;
};

// How a parameter's value is shown to the user (a colour as 0 to 255, say).
class ParamDimension {
public:
    virtual ~ParamDimension() = default;
    virtual float Convert(float value) { return value; }
    virtual float UnConvert(float value) { return value; }
};

HOST_API extern ParamDimension* defaultDim;
HOST_API extern ParamDimension* stdColor255Dim;

// The query a block sends its owner as REFMSG_GET_PARAM_DIM; partID points at it.
struct GetParamDim {
    int index;
    ParamDimension* dim;
};
// The query a block sends its owner as REFMSG_GET_PARAM_NAME_*; partID points at it.
struct GetParamName {
    MSTR& name;
    int index;
};

class IParamBlock : public ReferenceTarget {
public:
    virtual int NumParams() = 0;
    virtual ParamType GetParameterType(int i) = 0;
    virtual DWORD GetVersion() = 0;
    virtual BOOL IsAnimatable(int i) = 0;

    // Each answers FALSE for an index out of range or a value of another type.
    virtual BOOL SetValue(int i, TimeValue t, float v) = 0;
    virtual BOOL SetValue(int i, TimeValue t, int v) = 0;
    virtual BOOL SetValue(int i, TimeValue t, const Point3& v) = 0;
    virtual BOOL SetValue(int i, TimeValue t, const Color& v) = 0;
    virtual BOOL GetValue(int i, TimeValue t, float& v, Interval& valid) = 0;
    virtual BOOL GetValue(int i, TimeValue t, int& v, Interval& valid) = 0;
    virtual BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid) = 0;
    virtual BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid) = 0;

    // Exchanges the controllers (values and animation) of two parameters.
    virtual void SwapControllers(int j, int k) = 0;

    // Gives parameter i a keyframed controller starting from its current value; from
    // then on each SetValue sets a key at its time. FALSE if i is not animatable.
    virtual BOOL SetAnimated(int i) = 0;
    virtual BOOL IsAnimated(int i) = 0;
    virtual int NumKeys(int i) = 0;

    // Asks the owner for the parameter's dimension and name (REFMSG_GET_PARAM_DIM,
    // REFMSG_GET_PARAM_NAME_LOCALIZED).
    virtual ParamDimension* GetParamDimension(int i) = 0;
    virtual MSTR GetParamName(int i) = 0;

    Color GetColor(int i, TimeValue t = 0) {
        Color c;
        Interval v = FOREVER;
        GetValue(i, t, c, v);
        return c;
    }
    float GetFloat(int i, TimeValue t = 0) {
        float f = 0;
        Interval v = FOREVER;
        GetValue(i, t, f, v);
        return f;
    }
    int GetInt(int i, TimeValue t = 0) {
        int n = 0;
        Interval v = FOREVER;
        GetValue(i, t, n, v);
        return n;
    }
    Point3 GetPoint3(int i, TimeValue t = 0) {
        Point3 p;
        Interval v = FOREVER;
        GetValue(i, t, p, v);
        return p;
    }
};

constexpr Class_ID PARAMBLOCK_CLASS_ID(0x0000000A, 0x00000000);

// A new block of count parameters laid out by desc, all zero. Null for a bad layout.
HOST_API IParamBlock* CreateParameterBlock(ParamBlockDescID* desc, int count, DWORD version);
HOST_API IParamBlock* CreateParameterBlock(ParamBlockDesc* desc, int count);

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
class HOST_API ParamDimension {
public:
    virtual ~ParamDimension() = default;
    // The stored value as the user sees it.
    virtual float Convert(float value) { return value; }
    // A value the user entered, as stored.
    virtual float UnConvert(float value) { return value; }
};

// Shows values as they are; the host owns it.
HOST_API extern ParamDimension* defaultDim;
// Shows colour channels of 0 to 1 as 0 to 255; the host owns it.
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

class HOST_API IParamBlock : public ReferenceTarget {
public:
    // How many parameters the block holds.
    virtual int NumParams() = 0;
    // The type of parameter i; TYPE_FLOAT out of range.
    virtual ParamType GetParameterType(int i) = 0;
    // The layout version the block was made (or loaded) with.
    virtual DWORD GetVersion() = 0;
    // Whether parameter i may take keys; FALSE out of range.
    virtual BOOL IsAnimatable(int i) = 0;

    // Each sets the value at t (a key at t once animated), recorded for undo while theHold
    // is holding; FALSE for an index out of range or a value of another type.
    // A TYPE_FLOAT parameter.
    virtual BOOL SetValue(int i, TimeValue t, float v) = 0;
    // A TYPE_INT or TYPE_BOOL parameter (any non-zero stores 1 for a BOOL).
    virtual BOOL SetValue(int i, TimeValue t, int v) = 0;
    // A TYPE_POINT3 or TYPE_RGBA parameter, as three values.
    virtual BOOL SetValue(int i, TimeValue t, const Point3& v) = 0;
    // The same from a colour.
    virtual BOOL SetValue(int i, TimeValue t, const Color& v) = 0;
    // Each reads the value at t into v and narrows valid; FALSE, v untouched, for an index
    // out of range or a value of another type. Many threads at once while nothing writes.
    // A TYPE_FLOAT parameter.
    virtual BOOL GetValue(int i, TimeValue t, float& v, Interval& valid) = 0;
    // A TYPE_INT or TYPE_BOOL parameter.
    virtual BOOL GetValue(int i, TimeValue t, int& v, Interval& valid) = 0;
    // A TYPE_POINT3 or TYPE_RGBA parameter.
    virtual BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid) = 0;
    // The same as a colour.
    virtual BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid) = 0;

    // Exchanges the controllers (values and animation) of two parameters.
    virtual void SwapControllers(int j, int k) = 0;

    // Gives parameter i a keyframed controller starting from its current value; from
    // then on each SetValue sets a key at its time. FALSE if i is not animatable.
    virtual BOOL SetAnimated(int i) = 0;
    // Whether parameter i has a keyframed controller.
    virtual BOOL IsAnimated(int i) = 0;
    // The keys of parameter i; 0 when it is not animated or out of range.
    virtual int NumKeys(int i) = 0;

    // Asks the owner for the parameter's dimension (REFMSG_GET_PARAM_DIM); defaultDim
    // when the owner names none.
    virtual ParamDimension* GetParamDimension(int i) = 0;
    // The owner's answer to REFMSG_GET_PARAM_NAME_LOCALIZED; empty when no owner names it.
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

// A new block of count parameters laid out by desc, all zero, for the caller to reference.
// Null for a bad layout or when the host heap is exhausted.
HOST_API IParamBlock* CreateParameterBlock(ParamBlockDescID* desc, int count, DWORD version);
// The same without parameter IDs (version 0).
HOST_API IParamBlock* CreateParameterBlock(ParamBlockDesc* desc, int count);

// Parameters of plug-in objects by the names the command line uses (NoiseSize, Color1,
// RayLevelLow, ...): a table per class of where each lives, since the blocks address their
// parameters by index and not every class answers the block's name query. Values in a
// block are set in the block; values outside it (NoiseType, LockToWorld) as a user sets
// them, by clicking their controls on the object's editor panel, opened for the purpose in
// a material editor of its own and closed again.
// Threads: user-interface thread only.
#pragma once
#include <sdk/classid.h>
#include <sdk/ref.h>

#include <string>
#include <vector>

// The names a class's parameters go by, in table order; empty for a class without a table.
std::vector<std::string> ParameterNames(Class_ID cls);

// Each named parameter's value at t as "NAME=VALUE", in table order: numbers as the
// shortest text that reads back the same, colours r,g,b, panel values as the panel shows
// them (read on the object's panel, opened for the purpose). Empty for a class without a
// table.
std::vector<std::string> ParameterValues(ReferenceTarget* target, TimeValue t);

// Collects name=value settings for one object and applies them together.
class ParameterSetter {
public:
    explicit ParameterSetter(ReferenceTarget* target) : target_(target) {}
    // Checks the name and the value's shape; false with a one-line reason.
    bool Add(const std::string& name, const std::string& value, std::string* error);
    // Sets everything at time t; with asKey the block parameters become animated first, so
    // each setting is a key at t (panel values are not animatable and hold at every time).
    // False with a one-line reason.
    bool Apply(TimeValue t, bool asKey, std::string* error);

private:
    ReferenceTarget* target_;
    std::vector<std::pair<std::string, std::string>> pending_;
};

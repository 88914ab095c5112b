// INode: a node of the scene as the renderer shows it to a material: its name, its
// transforms and its material. ShadeContext::Node() answers the node of the sample.
//
// Transforms are row-vector matrices (p * M). The object transform takes points from the
// object's own frame to world space.
// Threads: the queries only read and are safe from many render threads at once.
#pragma once
#include "matrix3.h"
#include "interval.h"
#include "wstr.h"

class Mtl;

class HOST_API INode {
public:
    virtual ~INode() = default;

    // The node's name, owned by the node.
    virtual const MCHAR* GetName() = 0;
    // Object space to world space at time t; valid is narrowed where given.
    virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
    // The node's own pivot frame to world space; equal to the object transform here.
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) {
        return GetObjectTM(t, valid);
    }
    // The node's material (null for none); the scene owns it.
    virtual Mtl* GetMtl() = 0;
    // Whether the node casts ray-traced shadows.
    virtual BOOL CastShadows() { return TRUE; }
    // The node's object G-buffer ID.
    virtual int GetGBufID() { return 0; }
};

/*
 * Two reference-holding scene objects and a rollup panel that shows their slots on buttons, each
 * side keeping a plain pointer to the other. The panel attaches itself when it is built and
 * detaches when it is deleted, while an object that dies first tells its panel to forget it. A
 * slot change goes through ReplaceReference, which stores the pointer by way of SetReference, and
 * only then are the labels refreshed. Button clicks travel the other way, posted to the editor
 * window with the slot number and the object. What happens to panels is tallied in one shared
 * record that outlives them.
 */
#include "slot_objects.h"

#include <sdk/custcont.h>

#include "fixture_ids.h"
#include "ui_fixture.h"

namespace uitest {

// One record serves all panels in the process, so counts add up across tests until a caller resets
// it through the reference.
PanelRecord& Record() {
    static PanelRecord record;
    return record;
}

int SlotMap::live = 0;
int SlotMtl::live = 0;

SlotMap::SlotMap(const MCHAR* name) {
    ++live;
    SetName(MSTR(name));
}

SlotMap::~SlotMap() {
    // Must come first: the panel may outlive this object, and its destructor and labels would
    // otherwise follow a dangling thing_.
    if (panel) panel->Forget();
    // Has to run in this destructor, while the virtual GetReference and SetReference still resolve
    // to this class.
    DeleteAllRefsFromMe();
    --live;
}

ParamDlg* SlotMap::CreateParamDlg(HWND editor, IMtlParams* imp) {
    return new SlotPanel(this, editor, imp);
}

void SlotMap::SetSubTexmap(int i, Texmap* m) {
    if (i != 0) return;
    ReplaceReference(0, m);
    if (panel) panel->UpdateLabels();
}

RefTargetHandle SlotMap::Clone(RemapDir& remap) {
    auto* copy = new SlotMap(GetName().data());
    // Only the MtlBase part is assigned, so the copy starts with an empty slot and no panel of its
    // own.
    copy->MtlBase::operator=(*this);
    // CloneRef goes through the remap directory, so a map shared by several owners in one clone
    // pass stays shared among the copies.
    if (sub_) copy->ReplaceReference(0, remap.CloneRef(sub_));
    BaseClone(this, copy, remap);
    return copy;
}

SlotMtl::SlotMtl() {
    ++live;
    SetName(MSTR(_M("mtl")));
}

SlotMtl::~SlotMtl() {
    if (panel) panel->Forget();
    DeleteAllRefsFromMe();
    --live;
}

ParamDlg* SlotMtl::CreateParamDlg(HWND editor, IMtlParams* imp) {
    return new SlotPanel(this, editor, imp);
}

void SlotMtl::SetSubMtl(int i, Mtl* m) {
    if (i != 0) return;
    ReplaceReference(0, m);
    if (panel) panel->UpdateLabels();
}

void SlotMtl::SetSubTexmap(int i, Texmap* m) {
    if (i != 0 && i != 1) return;
    // Reference 0 is the sub-material, so map slot i sits at reference 1 + i: slot 1 is reference
    // 2, which SetReference stores in maps_[1].
    ReplaceReference(1 + i, m);
    if (panel) panel->UpdateLabels();
}

RefTargetHandle SlotMtl::GetReference(int i) {
    switch (i) {
        case 0: return sub_;
        case 1: return maps_[0];
        case 2: return maps_[1];
        default: return nullptr;
    }
}

// The casts are unchecked, so the caller must pass a Mtl for reference 0 and a Texmap for 1 and 2;
// other indices are ignored.
void SlotMtl::SetReference(int i, RefTargetHandle t) {
    if (i == 0) sub_ = static_cast<Mtl*>(t);
    if (i == 1 || i == 2) maps_[i - 1] = static_cast<Texmap*>(t);
}

RefTargetHandle SlotMtl::Clone(RemapDir& remap) {
    auto* copy = new SlotMtl();
    copy->MtlBase::operator=(*this);
    for (int i = 0; i < 3; ++i)
        if (GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    BaseClone(this, copy, remap);
    return copy;
}

SlotPanel::SlotPanel(MtlBase* thing, HWND editor, IMtlParams* imp)
    : thing_(thing),
      classID_(thing->ClassID()),
      editor_(editor),
      imp_(imp),
      texDrops_(this),
      mtlDrops_(this) {
    ++Record().created;
    time_ = imp->GetTime();
    Record().timeAtCreation = time_;
    // Creating the page runs Proc with WM_INITDIALOG, which hands out the two drop managers; they
    // are members built before this body starts. Labels come last because they need both the page
    // and its buttons.
    page_ = imp->AddRollupPage(Module(), MAKEINTRESOURCEW(IDD_SLOT_PANEL), Proc, _M("Slots"),
                               reinterpret_cast<LPARAM>(this));
    attachTo(thing_, this);
    UpdateLabels();
}

SlotPanel::~SlotPanel() {
    ++Record().deleted;
    Record().pageAliveAtDelete = IsWindow(page_) != FALSE;
    // The page can outlast the panel. With its user data zeroed, Proc returns early instead of
    // using a deleted object.
    if (IsWindow(page_)) SetWindowLongPtrW(page_, GWLP_USERDATA, 0);
    attachTo(thing_, nullptr);
}

// Does nothing for a null thing, as after Forget(), or for any type other than the two slot
// classes.
void SlotPanel::attachTo(MtlBase* thing, SlotPanel* p) {
    if (auto* map = dynamic_cast<SlotMap*>(thing)) map->panel = p;
    if (auto* mtl = dynamic_cast<SlotMtl*>(thing)) mtl->panel = p;
}

void SlotPanel::SetThing(ReferenceTarget* m) {
    ++Record().setThing;
    Record().lastThing = m;
    // Detaching comes before attaching so that setting the same object again leaves it pointing at
    // this panel, not at null.
    attachTo(thing_, nullptr);
    thing_ = static_cast<MtlBase*>(m);
    attachTo(thing_, this);
    UpdateLabels();
}

void SlotPanel::SetTime(TimeValue t) {
    Record().times.push_back(t);
    time_ = t;
}

int SlotPanel::FindSubTexFromHWND(HWND hwnd) {
    if (!thing_ || !hwnd) return -1;
    // The count check keeps a button without a slot from matching: for a SlotMap, which has one
    // map slot, IDC_MAP_B gives -1.
    if (hwnd == Button(IDC_MAP_A) && thing_->NumSubTexmaps() > 0) return 0;
    if (hwnd == Button(IDC_MAP_B) && thing_->NumSubTexmaps() > 1) return 1;
    return -1;
}

int SlotPanel::FindSubMtlFromHWND(HWND hwnd) {
    auto* mtl = dynamic_cast<Mtl*>(thing_);
    return mtl && hwnd && hwnd == Button(IDC_SUB_MTL) && mtl->NumSubMtls() > 0 ? 0 : -1;
}

void SlotPanel::UpdateLabels() {
    auto label = [](MtlBase* held) { return held ? held->GetFullName(false) : MSTR(_M("None")); };
    auto* mtl = dynamic_cast<Mtl*>(thing_);
    const struct {
        int id;
        MSTR text;
    } labels[] = {
        {IDC_MAP_A, label(thing_ ? thing_->GetSubTexmap(0) : nullptr)},
        {IDC_MAP_B,
         label(thing_ && thing_->NumSubTexmaps() > 1 ? thing_->GetSubTexmap(1) : nullptr)},
        {IDC_SUB_MTL, label(mtl ? mtl->GetSubMtl(0) : nullptr)},
    };
    for (const auto& l : labels) {
        // A page without this button is skipped; each interface obtained here is released again.
        if (ICustButton* b = GetICustButton(Button(l.id))) {
            b->SetText(l.text.data());
            ReleaseICustButton(b);
        }
    }
}

void SlotPanel::Invalidate() {
    // Arms the paint counter: valid_ starts true, so Proc counts one paint after each invalidation
    // and ignores repaints nobody asked for here.
    valid_ = false;
    InvalidateRect(page_, nullptr, FALSE);
}

INT_PTR CALLBACK SlotPanel::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<SlotPanel*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        self->page_ = hwnd;
        const int maps[] = {IDC_MAP_A, IDC_MAP_B};
        for (int id : maps) {
            ICustButton* b = GetICustButton(GetDlgItem(hwnd, id));
            b->SetDADMgr(&self->texDrops_);
            ReleaseICustButton(b);
        }
        ICustButton* b = GetICustButton(GetDlgItem(hwnd, IDC_SUB_MTL));
        b->SetDADMgr(&self->mtlDrops_);
        ReleaseICustButton(b);
        return TRUE;
    }
    auto* self = reinterpret_cast<SlotPanel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before WM_INITDIALOG, or after the panel is gone, find no pointer and
    // take the default handling.
    if (!self) return FALSE;
    switch (msg) {
        case WM_PAINT:
            if (!self->valid_) {
                self->valid_ = true;
                ++Record().paints;
            }
            // FALSE leaves the painting itself, and the validation of the update region, to the
            // dialog manager.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_MAP_A:
                    // Posted rather than sent, so the editor acts after the button has finished
                    // its click. wParam is the slot number, lParam the object shown.
                    PostMessageW(self->editor_, WM_TEXMAP_BUTTON, 0,
                                 reinterpret_cast<LPARAM>(self->thing_));
                    break;
                case IDC_MAP_B:
                    PostMessageW(self->editor_, WM_TEXMAP_BUTTON, 1,
                                 reinterpret_cast<LPARAM>(self->thing_));
                    break;
                case IDC_SUB_MTL:
                    PostMessageW(self->editor_, WM_SUB_MTL_BUTTON, 0,
                                 reinterpret_cast<LPARAM>(self->thing_));
                    break;
                default: break;
            }
            return FALSE;
        case WM_LBUTTONDOWN:
            self->imp_->RollupMouseMessage(hwnd, msg, wParam, lParam);
            return FALSE;
        default: return FALSE;
    }
}

MSTR ButtonText(HWND button) {
    MCHAR buf[256] = {0};
    GetWindowTextW(button, buf, 256);
    return MSTR(buf);
}

}  // namespace uitest

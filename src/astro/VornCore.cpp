/*
 * Keeps pointing corrections as pairs of a target position and the position the mount had to use,
 * each entry tied to a grid of 5-degree cells computed from its target. AddOrReplace keys entries
 * by the unwidened target cell. Apply adds the offset of the first entry whose widened target cell
 * holds a position. Unapply subtracts the offset of the first entry whose widened cell, moved by
 * that same offset, holds it. LoadEntry and SaveEntry convert entries to and from tagged records
 * under five four-character tags, and GetVornTable hands out the single process-wide table.
 */
#include "VornCore.h"

#include "AstroTime.h"

#include <utility>

namespace {

constexpr int32_t kTagName = TagOf("name");
constexpr int32_t kTagTha = TagOf("tha ");
constexpr int32_t kTagTdec = TagOf("tdec");
constexpr int32_t kTagCha = TagOf("cha ");
constexpr int32_t kTagCdec = TagOf("cdec");

// Divides the normalised angle by the cell step and truncates toward zero; for example, a
// normalised angle of 0.2 gives 0.2 / 0.0873 ≈ 2.29, so cell 2.
int32_t CellOf(double angle)
{
    return static_cast<int32_t>(NormalizeAngle(angle) / kVornCellStep);
}

// Whether x lies in the cell c moved by shift and widened by one cell when widen; the range
// may pass through 0, and the declination axis is treated as a circle like the hour angle.
bool InCell(int32_t cell, double x, double shift, bool widen)
{
    const double w = widen ? kVornCellStep : 0.0;
    // With widen, cell 2 and no shift give low = 2·step − step = step and high = 3·step + step =
    // 4·step, which spans cells 1 to 3.
    const double low = cell * kVornCellStep + shift - w;
    const double high = cell * kVornCellStep + shift + kVornCellStep + w;
    const double nx = NormalizeAngle(x);
    const double nlow = NormalizeAngle(low);
    const double nhigh = NormalizeAngle(high);
    // After normalisation, low above high means the range crosses the wrap point, so x is inside
    // when it lies above low or below high.
    if (nlow <= nhigh)
        return nlow <= nx && nx <= nhigh;
    return nx > nlow || nx < nhigh;
}

} // namespace

// The cells come from the target alone; ContainsCorrected reaches the corrected side by shifting
// these same cells.
VornEntry::VornEntry(std::u16string name_, double tha_, double tdec_, double cha_, double cdec_)
    : name(std::move(name_)), tha(tha_), tdec(tdec_), cha(cha_), cdec(cdec_), cellHa(CellOf(tha_)),
      cellDec(CellOf(tdec_))
{
}

bool VornEntry::ContainsTarget(double ha, double dec, bool widen) const
{
    return InCell(cellHa, ha, 0.0, widen) && InCell(cellDec, dec, 0.0, widen);
}

bool VornEntry::ContainsCorrected(double ha, double dec, bool widen) const
{
    // The shift cha − tha moves the cell by the entry's own offset, so a position Apply produced
    // from this entry is tested against the cell it landed in.
    return InCell(cellHa, ha, cha - tha, widen) && InCell(cellDec, dec, cdec - tdec, widen);
}

void VornTable::AddOrReplace(const std::u16string& name, double tha, double tdec, double cha, double cdec)
{
    VornEntry entry(name, tha, tdec, cha, cdec);
    for (VornEntry& existing : entries_) {
        // The test is unwidened, so only an entry whose own cell holds the new target is replaced,
        // and the first such entry in vector order wins.
        if (existing.ContainsTarget(tha, tdec, false)) {
            existing = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

U_ASTRO_COORD VornTable::Apply(U_ASTRO_COORD position) const
{
    for (const VornEntry& e : entries_) {
        // Widened cells of neighbouring entries overlap, so vector order decides which one
        // applies. For example, target (0.1, 0.2) with corrected (0.11, 0.19) maps (0.15, 0.25) to
        // (0.16, 0.24).
        if (e.ContainsTarget(position.a, position.b, true))
            return {position.a + e.cha - e.tha, position.b + e.cdec - e.tdec};
    }
    return position;
}

U_ASTRO_COORD VornTable::Unapply(U_ASTRO_COORD position) const
{
    for (const VornEntry& e : entries_) {
        if (e.ContainsCorrected(position.a, position.b, true))
            return {position.a - (e.cha - e.tha), position.b - (e.cdec - e.tdec)};
    }
    return position;
}

VornEntry VornTable::LoadEntry(const TaggedItemList& record)
{
    // Each field falls back to its default on its own, so a record holding only a name loads as an
    // entry with zero offset in cell 0, 0.
    return VornEntry(GetTaggedWString(record, kTagName, u""), GetTaggedDouble(record, kTagTha, 0.0),
                     GetTaggedDouble(record, kTagTdec, 0.0), GetTaggedDouble(record, kTagCha, 0.0),
                     GetTaggedDouble(record, kTagCdec, 0.0));
}

TaggedItemList VornTable::SaveEntry(const VornEntry& entry)
{
    TaggedItemList record;
    SetTaggedWString(record, kTagName, entry.name);
    SetTaggedDouble(record, kTagTha, entry.tha);
    SetTaggedDouble(record, kTagTdec, entry.tdec);
    SetTaggedDouble(record, kTagCha, entry.cha);
    SetTaggedDouble(record, kTagCdec, entry.cdec);
    return record;
}

VornTable* GetVornTable()
{
    // A function-local static: its first creation is safe from any thread.
    static VornTable* const table = new VornTable();
    return table;
}

// `cpftool check` lists the values "the editor would change". Here the
// editor itself is the judge: a row, a block of conditions and the guard are
// shown in the real form and stored again, and the fields whose values
// changed must be exactly the fields check reports, no more and no fewer.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "bytes.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor_harness.h"
#include "resources/control_ids.h"
#include "tools/cpftool/check.h"
#include "tools/cpftool/sections.h"

namespace velmark::test {
namespace {

constexpr int kPattern = 6;
constexpr int kRow = 11;

using Addresses = std::set<std::string>;

// The field addresses of check's findings: each line is "ADDRESS: what".
Addresses Reported(const PatternFile& file) {
    Addresses reported;
    for (const std::string& line : cpftool::CheckImage(file))
        reported.insert(line.substr(0, line.find(": ")));
    return reported;
}

// Every field of `section` whose value (or bytes) differs between the images.
void AddChanged(const cpftool::Section& section, const PatternFile& before,
                const PatternFile& after, Addresses& changed) {
    const auto old_bytes = cpftool::SectionBytes(before, section);
    const auto new_bytes = cpftool::SectionBytes(after, section);
    for (const FieldDesc& field : section.fields) {
        if (field.kind == FieldKind::kBytes) {
            const auto a = FieldBytes(old_bytes, field);
            const auto b = FieldBytes(new_bytes, field);
            if (!std::equal(a.begin(), a.end(), b.begin(), b.end()))
                changed.insert(cpftool::FieldAddress(section, cpftool::FieldLabel(field, 0)));
            continue;
        }
        for (int e = 0; e < field.count; ++e) {
            if (ReadValue(old_bytes, field, e) != ReadValue(new_bytes, field, e))
                changed.insert(cpftool::FieldAddress(section, cpftool::FieldLabel(field, e)));
        }
    }
}

Addresses ChangedByTheForm(const PatternFile& before, const PatternFile& after) {
    const std::string pattern = "pattern " + std::to_string(kPattern);
    Addresses changed;
    for (const cpftool::Section& section : cpftool::AllSections()) {
        if (section.address.empty() || section.address == pattern + " conditions" ||
            section.address == pattern + " row " + std::to_string(kRow))
            AddChanged(section, before, after, changed);
    }
    return changed;
}

// Values around the edges the form cares about: small codes, 0..100, 255,
// -1, and anything at all.
std::int64_t Edgy(std::mt19937& rng) {
    static constexpr std::int64_t kEdges[] = {-1, 0, 1, 2, 5, 6, 100, 101, 255, 256, -100};
    switch (rng() % 3) {
        case 0:
            return kEdges[rng() % std::size(kEdges)];
        case 1:
            return static_cast<std::int64_t>(rng() % 24) - 2;
        default:
            return static_cast<std::int32_t>(rng());
    }
}

void Randomise(std::span<std::byte> container, std::span<const FieldDesc> fields,
               std::mt19937& rng) {
    for (const FieldDesc& field : fields) {
        if (field.kind == FieldKind::kBytes)
            continue;
        for (int e = 0; e < field.count; ++e)
            WriteValue(container, field, e, Edgy(rng));
    }
}

using CheckAgreesWithEditorTest = EditorTest;

TEST_F(CheckAgreesWithEditorTest, CheckReportsExactlyWhatAShowAndStoreChanges) {
    int with_findings = 0;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, kPattern);
                  ClickListRow(dialog, ids::kCommandList, kRow);
                  for (unsigned seed = 1; seed <= 80; ++seed) {
                      SCOPED_TRACE(seed);
                      std::mt19937 rng(seed);
                      PatternFile& file = TheDocument();
                      Clear(file);
                      if (seed % 8 == 0) {
                          // A row the form can hold, reserved bytes and all.
                          file.patterns[kPattern].rows[kRow] = RepresentableRow(seed);
                          file.guard_percent = seed;
                      } else {
                          FillRandom(file.patterns[kPattern].rows[kRow], seed);
                          Randomise(BytesOf(file.patterns[kPattern].rows[kRow]), RowFields(), rng);
                          Randomise(BytesOf(file.patterns[kPattern].conditions), ConditionFields(),
                                    rng);
                          file.guard_percent = static_cast<std::uint32_t>(Edgy(rng));
                          if (rng() % 2)
                              file.patterns[kPattern].rows[kRow].flags =
                                  static_cast<std::uint32_t>(rng());
                      }
                      const auto before = std::make_unique<PatternFile>(file);

                      ShowCommandInForm(dialog);
                      ShowConditionsInForm(dialog);
                      ShowGuardInForm(dialog);
                      StoreCommandFromForm(dialog);
                      StoreConditionsFromForm(dialog);
                      StoreGuardFromForm(dialog);

                      const Addresses reported = Reported(*before);
                      EXPECT_EQ(reported, ChangedByTheForm(*before, file));
                      with_findings += reported.empty() ? 0 : 1;
                  }
              }),
              1);
    // Both answers came up: rows and conditions the form changes, and not.
    EXPECT_GT(with_findings, 40);
    EXPECT_LT(with_findings, 80);
}

}  // namespace
}  // namespace velmark::test

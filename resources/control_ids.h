// Identifiers of the two dialog templates and of every control the code
// addresses. The same numbers key the command cases of the editor dialog.
#pragma once

namespace velmark::ids {

// Templates.
inline constexpr int kEditorDialog = 101;
inline constexpr int kNameDialog = 102;

// Editor dialog: document buttons.
inline constexpr int kClose = 1;  // IDOK, the default button
inline constexpr int kSave = 1040;
inline constexpr int kLoad = 1041;

// Pattern list and its buttons.
inline constexpr int kPatternList = 1042;
inline constexpr int kPatternName = 1102;
inline constexpr int kPatternCopy = 1105;
inline constexpr int kPatternPaste = 1106;
inline constexpr int kPatternCopyUnder = 1109;   // lies beneath kPatternCopy; no handler
inline constexpr int kPatternPasteUnder = 1110;  // lies beneath kPatternPaste; no handler
inline constexpr int kPatternCopyToFile = 1125;
inline constexpr int kPatternPasteFromFile = 1126;
inline constexpr int kPatternInsert = 1128;

// Command list and its buttons.
inline constexpr int kCommandList = 1051;
inline constexpr int kCommandCopy = 1107;
inline constexpr int kCommandPaste = 1108;
inline constexpr int kCommandCopyToFile = 1123;
inline constexpr int kCommandPasteFromFile = 1124;
inline constexpr int kCommandInsert = 1127;
inline constexpr int kCommandDelete = 1129;

// Status label (read-only edit).
inline constexpr int kStatusLabel = 1059;

// Command row fields.
inline constexpr int kTypeCombo = 1052;
inline constexpr int kDpadCombo = 1055;
inline constexpr int kParam0 = 2005;
inline constexpr int kParam1 = 2053;
inline constexpr int kParam2 = 2098;
inline constexpr int kParam3 = 2101;
inline constexpr int kParam4 = 2103;
inline constexpr int kFlagEnd = 1097;
inline constexpr int kFlagNotEnded = 1054;
inline constexpr int kFlagHitImmediatelyAfter = 1099;
inline constexpr int kFlagGuardOffsetBalance = 1100;
inline constexpr int kFlagHoldButton = 1118;
inline constexpr int kFlagExtraCommand = 1104;
inline constexpr int kFlagEndCloserToEnemy = 1075;
inline constexpr int kExtraValue = 1069;

// Operating conditions.
inline constexpr int kRangeMin = 1057;
inline constexpr int kRangeMax = 1058;
inline constexpr int kYAxisRef = 1115;
inline constexpr int kYMin = 1066;
inline constexpr int kYMax = 1067;
inline constexpr int kFrequencyTrackbar = 1119;
inline constexpr int kFrequencyValue = 1073;
inline constexpr int kComflgUse = 1112;
inline constexpr int kComflgValue = 1061;
inline constexpr int kMyStatusCombo = 1065;
inline constexpr int kOppStatus1Combo = 1056;
inline constexpr int kOppStatus2Combo = 1062;
inline constexpr int kAttackJudgement = 1113;
inline constexpr int kAnimationType = 1114;
inline constexpr int kAnimationAni = 1063;
inline constexpr int kAnimationPat = 1064;
inline constexpr int kMyHealthCombo = 1068;
inline constexpr int kOpponentInHitstun = 1117;
inline constexpr int kActionTypeCombo = 1070;
inline constexpr int kNoRetryFrames = 1071;
inline constexpr int kAtComLevel = 1072;
inline constexpr int kGaugeStatusCombo = 1074;
inline constexpr int kWeightTrackbar = 1111;
inline constexpr int kWeightValue = 1060;

// Detailed information.
inline constexpr int kGuardTrackbar = 1116;
inline constexpr int kGuardValue = 1043;

// Name dialog.
inline constexpr int kNameEdit = 1103;
inline constexpr int kNameOk = 1;      // IDOK
inline constexpr int kNameCancel = 2;  // IDCANCEL

}  // namespace velmark::ids

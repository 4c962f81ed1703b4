// Themes: the palette and every graphic of a script written to a folder, and
// carried from there into another script, such as the same device's next
// firmware version. The manifest (theme/manifest.h) keeps the exact values;
// the pictures are what the user edits.
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "app/main_window.h"
#include "core/text.h"
#include "script/colour.h"
#include "script/rle.h"
#include "theme/manifest.h"
#include "theme/pixel_hash.h"
#include "theme/staged_folder.h"
#include "ui/file_system.h"
#include "ui/picture_decoder.h"

namespace velmorant {
namespace {

constexpr const char* kThemePaletteName = "palette.gpl";

const char* KindText(SourceKind kind) {
  switch (kind) {
    case SourceKind::Firmware: return "firmware";
    case SourceKind::Block: return "block";
    case SourceKind::Script: return "script";
  }
  return "script";
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The graphic of each ID that its picture comes from: graphics that share an
// ID share one picture file, which the PNG export writes from the last of
// them. In table order.
std::vector<std::size_t> LastOfEachId(const EditorState& state) {
  const std::size_t count = std::min<std::size_t>(state.GraphicCount, state.Graphics.size());
  std::map<std::uint32_t, std::size_t> last;
  for (std::size_t i = 0; i < count; ++i) last[state.Graphics[i].ID] = i;
  std::vector<std::size_t> indices;
  for (const auto& [id, index] : last) indices.push_back(index);
  std::sort(indices.begin(), indices.end());
  return indices;
}

// A graphic of the picture's indices, rows padded with zeros to 4 bytes.
TGFX GraphicOfIndices(std::uint16_t width, std::uint16_t height, const Bytes& indices) {
  TGFX g;
  g.Width = width;
  g.Height = height;
  g.RowPad = RowPadFor(width);
  const std::size_t row = std::size_t{width} + g.RowPad;
  g.Pixels.assign(row * height, 0);
  for (std::size_t y = 0; y < height; ++y)
    std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                g.Pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
  g.PixelSize = static_cast<std::uint32_t>(g.Pixels.size());
  g.Encoded = RleEncodePairs(g.Pixels);
  g.EncodedSize = static_cast<std::uint32_t>(g.Encoded.size());
  return g;
}

// All pictures of a theme are held at once, before anything changes: together
// they may hold no more pixels than one picture may (about 100 MB as loaded).
void CheckThemePixels(const std::string& folder, std::uint64_t pixels) {
  if (pixels <= static_cast<std::uint64_t>(ui::kMaxPicturePixels)) return;
  throw std::runtime_error("The pictures of the theme " + folder + " hold more than " +
                           WithThousands(static_cast<std::uint64_t>(ui::kMaxPicturePixels)) +
                           " pixels together, more than this program takes.");
}

// Whether the picture, its links followed, lies in the theme folder: a
// link planted in a theme may lead to any file the user can read.
bool InsideFolder(const std::string& path, const std::string& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return false;
  const std::filesystem::path base = std::filesystem::canonical(folder, error);
  if (error) return false;
  return real.parent_path() == base;
}

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ResizeQuestion(const std::vector<ResizedGraphic>& resized) {
  if (resized.size() == 1)
    return "One graphic of the theme has another size than in this file (" + std::to_string(resized[0].id) +
           "). Do you want to replace it at the theme's size?";
  std::string ids;
  for (const ResizedGraphic& g : resized) ids += (ids.empty() ? "" : ", ") + std::to_string(g.id);
  return WithThousands(resized.size()) + " graphics of the theme have another size than in this file (" + ids +
         "). Do you want to replace them at the theme's size?";
}

}  // namespace

// What the theme brings for one graphic of the loaded script.
struct ThemeArrival {
  std::uint32_t id = 0;
  std::size_t target = 0;  // the loaded graphic it replaces
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  bool edited = false;
  std::size_t listed = 0;    // its entry in the manifest's graphics
  std::string picture_path;  // empty for a graphic without pixels
  ui::Picture picture;       // none for a graphic without pixels
};

struct TformVelmorantEditor::ThemePlan {
  ThemeManifest manifest;
  std::vector<ThemeArrival> arrivals;
};

// ---- export ----

void TformVelmorantEditor::mnuThemeExportClick() {
  std::string folder = state_.WorkFolder + state_.ScriptFolder;
  if (!state_.ScriptFolder.empty() && !ui::FolderExists(folder)) ui::CreateFolder(folder);
  folder += state_.BaseName + ".theme/";
  // The theme is written beside its folder and moved in whole, so that a
  // failed write (a full disk, say) leaves no half theme behind.
  const std::string staging = MakeStagingFolder(folder);
  std::size_t files = 0;
  try {
    files = MoveIntoPlace(staging, folder, ExportTheme(staging)).size();
  } catch (...) {
    RemoveStaging(staging);
    throw;
  }
  ReportStatus("Exported the theme (" + WithThousands(files - 2) + (files == 3 ? " picture" : " pictures") +
               ") to " + RelativeToWorkFolder(folder));
}

std::vector<std::string> TformVelmorantEditor::ExportTheme(const std::string& folder_path) {
  const std::string folder = WithSlash(folder_path);
  ThemeManifest manifest;
  if (const std::optional<OpenedSource>& source = state_.Source) {
    manifest.source_file = source->file_name;
    manifest.source_kind = KindText(source->kind);
    if (source->kind != SourceKind::Script)
      manifest.header = ThemeHeader{Latin1ToUtf8(source->name), Latin1ToUtf8(source->version),
                                    Latin1ToUtf8(source->date)};
    manifest.compressed = source->compressed;
  }
  manifest.palette = state_.PaletteEntries;
  std::vector<std::string> written;
  for (const std::size_t i : LastOfEachId(state_)) {
    const TGFX& g = state_.Graphics[i];
    manifest.graphics.push_back({g.ID, g.Width, g.Height, Sha256Hex(PixelIndices(g))});
    if (g.Width == 0 || g.Height == 0) continue;  // a PNG has at least one pixel
    written.push_back(folder + ThemePictureName(g.ID));
    WriteGraphicPng(static_cast<std::uint32_t>(i), written.back());
  }
  written.push_back(folder + kThemePaletteName);
  SavePaletteFile(written.back(), 1);
  // The manifest last: a folder that holds one holds the whole theme.
  written.push_back(folder + kThemeManifestName);
  const std::string text = WriteThemeManifest(manifest);
  ui::WriteWholeFile(written.back(), Bytes(text.begin(), text.end()));
  return written;
}

// ---- apply ----

void TformVelmorantEditor::mnuThemeApplyClick() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(ForPurpose(dlgTheme, kApplyThemeTitle, true));
  if (!path) return;
  std::optional<ThemeReport> report;
  try {
    report = ApplyTheme(ui::FolderOf(*path), std::nullopt);
  } catch (const std::exception&) {
    ReportStatus("Theme not applied: " + RelativeToWorkFolder(*path));
    throw;
  }
  if (!report) return;
  ReportStatus(ThemeReportSummary(*report));
  Ask(ui::MsgKind::Information,
      "Theme " + RelativeToWorkFolder(ui::FolderOf(*path)) + " applied:\n" + ThemeReportText(*report),
      ui::MsgButtons::Yes);
}

TformVelmorantEditor::ThemePlan TformVelmorantEditor::PlanTheme(const std::string& folder,
                                                               ThemeReport& report) const {
  ThemePlan plan;
  const std::string manifest_path = folder + kThemeManifestName;
  plan.manifest = ReadThemeManifest(TextOf(ui::ReadWholeFile(manifest_path, kMaxManifestSize)), manifest_path);
  std::map<std::uint32_t, std::size_t> loaded;
  for (const std::size_t i : LastOfEachId(state_)) loaded[state_.Graphics[i].ID] = i;
  std::set<std::uint32_t> in_theme;
  std::uint64_t pixels = 0;
  for (std::size_t listed = 0; listed < plan.manifest.graphics.size(); ++listed) {
    const ThemeGraphic& g = plan.manifest.graphics[listed];
    in_theme.insert(g.id);
    const auto found = loaded.find(g.id);
    if (found == loaded.end()) {
      report.ignored.push_back(g.id);
      continue;
    }
    ThemeArrival arrival;
    arrival.id = g.id;
    arrival.target = found->second;
    arrival.listed = listed;
    arrival.width = g.width;
    arrival.height = g.height;
    // The picture's name comes from the ID alone, never from the manifest's
    // texts: it cannot point outside the folder.
    const std::string picture_path = folder + ThemePictureName(g.id);
    if (g.width != 0 && g.height != 0) {
      if (!ui::FileExists(picture_path)) {
        report.without_picture.push_back(g.id);
        continue;
      }
      if (!InsideFolder(picture_path, folder)) {
        report.outside_folder.push_back(g.id);
        continue;
      }
      arrival.picture_path = picture_path;
    }
    plan.arrivals.push_back(std::move(arrival));
  }
  // What the pictures say they hold is summed before any is decoded: each
  // may be within bounds alone and all together far beyond them.
  for (const ThemeArrival& a : plan.arrivals) {
    if (a.picture_path.empty()) continue;
    const std::optional<ui::PictureSize> size = ui::DeclaredPictureSize(a.picture_path);
    if (size) pixels += std::uint64_t{size->width} * size->height;
    CheckThemePixels(folder, pixels);
  }
  pixels = 0;
  for (ThemeArrival& arrival : plan.arrivals) {
    const ThemeGraphic& g = plan.manifest.graphics[arrival.listed];
    if (!arrival.picture_path.empty()) {
      arrival.picture = ui::LoadPictureFile(arrival.picture_path);
      const ui::Bitmap& bitmap = arrival.picture.bitmap;
      arrival.width = static_cast<std::uint16_t>(bitmap.Width());
      arrival.height = static_cast<std::uint16_t>(bitmap.Height());
      pixels += std::uint64_t{arrival.width} * arrival.height;
      CheckThemePixels(folder, pixels);
      const std::vector<std::uint8_t>& indices = arrival.picture.indices;
      arrival.edited = arrival.width != g.width || arrival.height != g.height ||
                       indices.size() != std::size_t{g.width} * g.height ||
                       Sha256Hex(Bytes(indices.begin(), indices.end())) != g.pixels_sha256;
    }
    const TGFX& target = state_.Graphics[arrival.target];
    if (target.Width != arrival.width || target.Height != arrival.height)
      report.resized.push_back({g.id, arrival.width, arrival.height, target.Width, target.Height});
  }
  for (const auto& [id, index] : loaded)
    if (!in_theme.count(id)) report.kept.push_back(id);
  return plan;
}

std::size_t TformVelmorantEditor::TakeThemePalette(const PaletteEntries& entries) {
  std::size_t changed = 0;
  for (int i = 0; i < 256; ++i) {
    changed += state_.PaletteEntries[i] != entries[i];
    state_.PaletteEntries[i] = entries[i];
    state_.DisplayPalette[i] = EntryToDisplay(entries[i]);
    PaintSwatch(i, state_.DisplayPalette[i]);
  }
  // The transparent colour follows the alpha bytes, as at an open: the
  // highest entry whose alpha byte is 0, else none.
  state_.SettingTransparentCheck = true;
  chkUseTranColor->SetChecked(false);
  state_.SettingTransparentCheck = false;
  for (int i = 0; i < 256; ++i)
    if (IsTransparentEntry(entries[i])) TakeTransparentEntry(i, state_.DisplayPalette[i]);
  state_.PaletteTop = PaletteTopOf(state_.DisplayPalette);
  return changed;
}

TGFX TformVelmorantEditor::ImportEditedPicture(const ui::Picture& picture) {
  const ImportSide edit_tab = CaptureImport();
  imgImport->SetPicture(picture);
  if (!PictureIndexMap() && !ExistingColoursOnly()) MergePictureColours();
  EncodeImportedPicture();
  TGFX imported = std::move(state_.ImportedGraphic);
  ApplyImport(edit_tab);
  return imported;
}

std::optional<ThemeReport> TformVelmorantEditor::ApplyTheme(const std::string& folder,
                                                            std::optional<bool> allow_resize) {
  ThemeReport report;
  const ThemePlan plan = PlanTheme(WithSlash(folder), report);
  const std::uint64_t loaded = state_.LoadRevision;
  if (!report.resized.empty() && !allow_resize) {
    allow_resize = Ask(ui::MsgKind::Confirmation, ResizeQuestion(report.resized), ui::MsgButtons::YesNo) ==
                   ui::MsgAnswer::Yes;
    if (state_.LoadRevision != loaded) return std::nullopt;
  }
  report.resized_applied = !report.resized.empty() && *allow_resize;
  report.palette_changed = TakeThemePalette(plan.manifest.palette);
  bool changed = report.palette_changed > 0;
  for (const ThemeArrival& a : plan.arrivals) {
    const TGFX& target = state_.Graphics[a.target];
    if ((target.Width != a.width || target.Height != a.height) && !report.resized_applied) continue;
    const TGFX arrived = a.edited ? ImportEditedPicture(a.picture)
                                  : GraphicOfIndices(a.width, a.height, Bytes(a.picture.indices.begin(),
                                                                              a.picture.indices.end()));
    // The import's question about a full palette may have let a file open.
    if (state_.LoadRevision != loaded) return std::nullopt;
    if (a.edited) report.edited.push_back(a.id);
    const TGFX& now = state_.Graphics[a.target];
    if (now.Width == arrived.Width && now.Height == arrived.Height && PixelIndices(now) == PixelIndices(arrived)) {
      report.unchanged.push_back(a.id);  // already so: its code stays as read
      continue;
    }
    report.replaced.push_back(a.id);
    KeepGraphicBefore(GraphicEdit{a.target, now});
    ReplaceGraphic(a.target, arrived);
    changed = true;
  }
  if (changed) {
    ScriptEdited();
    ListGraphicsClick();
  }
  report.budget = Budget();
  return report;
}

}  // namespace velmorant

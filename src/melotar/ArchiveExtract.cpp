#include "melotar/ArchiveExtract.h"

#include <set>

#include "common/RunTimeError.h"
#include "melotar/ErrorText.h"
#include "melotar/InputFile.h"
#include "melotar/OutputFile.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldMusic.h"

namespace melotar::cli {

namespace {

ExtractionResult ExtractMember(std::string_view bytes, const std::filesystem::path& member,
                               const std::filesystem::path& output, const BatchOptions& options, std::string& note) {
  // Checked before the member is converted, with the rule OutputFile applies.
  CheckOutputTarget(output, options.overwrite);
  if (bytes.empty()) throw RunTimeError(err::kFileNotFound, member.string());
  const world::WorldTun tun = world::MakeWorldTun(bytes, SettingsFor(TitleFor(member), options), options.titles);
  OutputFile file(output, options.overwrite);
  file.write(tun.text);
  file.commit();
  note = world::DamageNote(tun);
  return tun.result;
}

}  // namespace

std::string MemberName(const std::filesystem::path& archive, const std::string& member) {
  return archive.string() + ":" + member;
}

void ExtractArchives(const std::vector<std::filesystem::path>& archives, const BatchOptions& options,
                     BatchSummary& summary) {
  std::set<std::filesystem::path> outputs;
  for (const WorldOutcome& outcome : summary.worlds) outputs.insert(outcome.output.lexically_normal());
  for (const std::filesystem::path& archive : archives) {
    // Only a regular file is opened, so a FIFO of that name cannot hang it.
    WorldOutcome refused;
    refused.world = archive;
    try {
      RequireReadableInput(archive.string());
    } catch (const RunTimeError& error) {
      refused.error = ErrorLine(error);
    } catch (const Refusal& error) {
      refused.error = error.what();
    }
    if (!refused.error.empty()) {
      summary.worlds.push_back(std::move(refused));
      continue;
    }
    world::ArchiveVisitor visitor;
    visitor.world = [&](const std::string& member, std::string_view bytes) {
      WorldOutcome outcome;
      outcome.world = MemberName(archive, member);
      const std::filesystem::path memberPath(member);
      outcome.output = options.outputDirectory / OutputNameFor(memberPath.filename());
      try {
        if (!outputs.insert(outcome.output.lexically_normal()).second) {
          outcome.error = outcome.world.string() + ": another world of this run also writes " + outcome.output.string();
        } else {
          outcome.result = ExtractMember(bytes, memberPath.filename(), outcome.output, options, outcome.note);
          outcome.succeeded = true;
        }
      } catch (const RunTimeError& error) {
        outcome.error = outcome.world.string() + ": " + ErrorLine(error);
      } catch (const std::exception& error) {
        outcome.error = outcome.world.string() + ": " + error.what();
      }
      summary.worlds.push_back(std::move(outcome));
    };
    visitor.problem = [&](const std::string& member, const std::string& problem) {
      WorldOutcome outcome;
      outcome.world = member.empty() ? archive : std::filesystem::path(MemberName(archive, member));
      outcome.error = outcome.world.string() + ": " + problem;
      summary.worlds.push_back(std::move(outcome));
    };
    world::ReadArchiveWorlds(archive.string(), visitor);
  }
  CountOutcomes(summary);
}

bool DescribeArchiveWorlds(const std::filesystem::path& archive, std::vector<WorldInfo>& infos,
                           std::vector<ArchiveProblem>& problems) {
  const std::size_t problemsBefore = problems.size();
  world::ArchiveVisitor visitor;
  visitor.world = [&](const std::string& member, std::string_view bytes) {
    try {
      infos.push_back(DescribeWorld(MemberName(archive, member), bytes));
    } catch (const std::exception& error) {
      problems.push_back({MemberName(archive, member), error.what()});
    }
  };
  visitor.problem = [&](const std::string& member, const std::string& problem) {
    const std::string name = member.empty() ? archive.string() : MemberName(archive, member);
    problems.push_back({name, name + ": " + problem});
  };
  world::ReadArchiveWorlds(archive.string(), visitor);
  return problems.size() == problemsBefore;
}

}  // namespace melotar::cli

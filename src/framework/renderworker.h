#pragma once
// Render workers: browsers in processes of their own, for a batch that
// renders on several cores. One process holds one browser engine, and the
// engine does much of its work on the process's main thread (navigation,
// taking frames, drawing them into the widget), so two browsers in one
// process wait on each other; two processes do not.
//
// The program runs itself with "--render-worker SLOT" once useRenderWorker()
// names it. The worker reads one job a line on standard input, renders it in
// a render pool of one browser (the same as the program's own), writes the
// JPEG itself and answers one line on standard output. It ends when its input
// closes.
#include "framework/renderpool.h"

#include <QByteArray>
#include <QString>

namespace lanqi {

void useRenderWorker(const QString &program);
// Empty until useRenderWorker() names a program: tests render in process.
QString renderWorkerProgram();

// Called first thing in main(): with "--render-worker" it serves jobs until
// its input closes and returns the exit code; otherwise -1, and main() goes on.
// The window loads its browser side first when isRenderWorkerCall() says so.
int renderWorkerMain(int argc, char *argv[]);
bool isRenderWorkerCall(int argc, char *argv[]);

// The lines between the pool and a worker: one JSON object each.
QByteArray encodeRenderJob(const RenderPool::Job &job);
std::optional<RenderPool::Job> decodeRenderJob(const QByteArray &line);
QByteArray encodeRenderResult(const RenderPool::Result &result);
std::optional<RenderPool::Result> decodeRenderResult(const QByteArray &line);

} // namespace lanqi

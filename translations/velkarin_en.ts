<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AfterBatchChoice</name>
    <message>
        <source>全部完成后</source>
        <translation>When all are done</translation>
    </message>
    <message>
        <source>无操作</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Quit the program</translation>
    </message>
    <message>
        <source>睡眠</source>
        <translation>Suspend</translation>
    </message>
    <message>
        <source>关机</source>
        <translation>Power off</translation>
    </message>
    <message>
        <source>转换完全部文件后做什么</source>
        <translation>What to do once every file is converted</translation>
    </message>
</context>
<context>
    <name>AfterBatchCountdown</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>对话框关闭后睡眠。</source>
        <translation>Suspending once the dialog is closed.</translation>
    </message>
    <message>
        <source>对话框关闭后关机。</source>
        <translation>Powering off once the dialog is closed.</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件未能转换，已在列表中标出。</source>
        <translation>
            <numerusform>%n file could not be converted; it is marked in the list.</numerusform>
            <numerusform>%n files could not be converted; they are marked in the list.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件未能转换，已在列表中标出；日志在 %1。</source>
        <translation>
            <numerusform>%n file could not be converted; it is marked in the list, and its log is in %1.</numerusform>
            <numerusform>%n files could not be converted; they are marked in the list, and their logs are in %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 秒后睡眠。</source>
        <translation>
            <numerusform>Suspending in %n second.</numerusform>
            <numerusform>Suspending in %n seconds.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 秒后关机。</source>
        <translation>
            <numerusform>Powering off in %n second.</numerusform>
            <numerusform>Powering off in %n seconds.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchCommand</name>
    <message>
        <source>文件夹 %1 中没有可转换的音视频文件</source>
        <translation>The folder %1 holds no audio or video files to convert</translation>
    </message>
    <message>
        <source>任务 %1 </source>
        <translation>job %1 </translation>
    </message>
    <message>
        <source>已停止。</source>
        <translation>Stopped. </translation>
    </message>
    <message>
        <source>[%1/%2] %3：第 %4 步</source>
        <translation>[%1/%2] %3: step %4</translation>
    </message>
    <message>
        <source>  任务 %1：%2% %3</source>
        <translation>  job %1: %2% %3</translation>
    </message>
    <message numerus="yes">
        <source>已转换 %1 个文件（共 %n 个），输出到 %2</source>
        <translation>
            <numerusform>Converted %1 of %n file into %2</numerusform>
            <numerusform>Converted %1 of %n files into %2</numerusform>
        </translation>
    </message>
    <message>
        <source>不写日志：%1</source>
        <translation>No logs are written: %1</translation>
    </message>
</context>
<context>
    <name>BatchControls</name>
    <message>
        <source>完成后停止</source>
        <translation>Stop after</translation>
    </message>
    <message>
        <source>转换完当前文件后停止</source>
        <translation>Stop once the files under way are converted</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续转换 (F8)</source>
        <translation>Resume converting (F8)</translation>
    </message>
    <message>
        <source>暂停转换 (F8)</source>
        <translation>Pause converting (F8)</translation>
    </message>
</context>
<context>
    <name>BatchEngine</name>
    <message>
        <source>以下文件未能转换：</source>
        <translation>These files could not be converted:</translation>
    </message>
    <message>
        <source>没有存放中间文件的工作目录：%1</source>
        <translation>There is no work folder for the intermediate files: %1</translation>
    </message>
    <message>
        <source>（日志：%1）</source>
        <translation> (log: %1)</translation>
    </message>
    <message>
        <source>以下文件已转换，但有内容未能保留：</source>
        <translation>Converted, with something left out:</translation>
    </message>
    <message>
        <source>无法写入输出目录 %1：%2</source>
        <translation>Cannot write to the output folder %1: %2</translation>
    </message>
</context>
<context>
    <name>BatchStatus</name>
    <message>
        <source>%1，剩余约 %2</source>
        <translation>%1, about %2 left</translation>
    </message>
    <message>
        <source>已停止。%1</source>
        <translation>Stopped. %1</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 小时 %2 分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>已暂停。%1</source>
        <translation>Paused. %1</translation>
    </message>
    <message numerus="yes">
        <source>已完成 %1/%n 个文件</source>
        <translation>
            <numerusform>%1/%n file done</numerusform>
            <numerusform>%1/%n files done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，失败 %n 个</source>
        <translation>
            <numerusform>, %n failed</numerusform>
            <numerusform>, %n failed</numerusform>
        </translation>
    </message>
    <message>
        <source>当前文件完成后停止。%1</source>
        <translation>Stopping once the files under way are done. %1</translation>
    </message>
    <message numerus="yes">
        <source>已转换 %n 个</source>
        <translation>
            <numerusform>%n converted</numerusform>
            <numerusform>%n converted</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ParameterBoxes</name>
    <message>
        <source>源文件的画面大小</source>
        <translation>the source&apos;s frame size</translation>
    </message>
    <message>
        <source>源文件的帧率</source>
        <translation>the source&apos;s frame rate</translation>
    </message>
    <message>
        <source>源文件的声道（最多双声道）</source>
        <translation>the source&apos;s channels (two at most)</translation>
    </message>
    <message>
        <source>原始大小时固定为%1；选择画面大小后才用此项</source>
        <translation>%1 at the source&apos;s size; pick a frame size to set this</translation>
    </message>
    <message>
        <source>源文件的采样率（AC-3：32000、44100 或 48000 Hz）</source>
        <translation>the source&apos;s sample rate (AC-3: 32000, 44100 or 48000 Hz)</translation>
    </message>
    <message>
        <source>双声道</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>源文件的采样率（MP2：32000、44100 或 48000 Hz）</source>
        <translation>the source&apos;s sample rate (MP2: 32000, 44100 or 48000 Hz)</translation>
    </message>
    <message>
        <source>源文件的采样率</source>
        <translation>the source&apos;s sample rate</translation>
    </message>
    <message>
        <source>恒定画质（H.264，CRF 22），码率随画面而定</source>
        <translation>constant quality (H.264, CRF 22): the bitrate follows the picture</translation>
    </message>
    <message>
        <source>MPEG-4 编码器的默认码率控制（目标 200 kbit/s）</source>
        <translation>the MPEG-4 encoder&apos;s default rate control (200 kbit/s asked)</translation>
    </message>
    <message>
        <source>单声道</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>MP3 只有声音</source>
        <translation>MP3 holds sound only</translation>
    </message>
</context>
<context>
    <name>CCommonDialogs</name>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>名称不是有效的 UTF-8 文本，无法按名称打开：%1</source>
        <translation>not valid UTF-8 text, so the name cannot be opened: %1</translation>
    </message>
    <message>
        <source>不打开窗口直接转换，进度输出到 stderr</source>
        <translation>convert without a window, progress on stderr</translation>
    </message>
    <message>
        <source>列出批量转换将运行的每条命令，不运行</source>
        <translation>print every command line a batch would run, run nothing</translation>
    </message>
    <message>
        <source>输出目录</source>
        <translation>the output folder</translation>
    </message>
    <message>
        <source>画面大小</source>
        <translation>the frame size</translation>
    </message>
    <message>
        <source>视频码率，单位 kbit/s</source>
        <translation>the video bitrate in kbit/s</translation>
    </message>
    <message>
        <source>帧率</source>
        <translation>the frame rate</translation>
    </message>
    <message>
        <source>音频采样率，单位 Hz</source>
        <translation>the audio sample rate in Hz</translation>
    </message>
    <message>
        <source>音频码率，单位 kbit/s</source>
        <translation>the audio bitrate in kbit/s</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>the audio channels</translation>
    </message>
    <message>
        <source>同时转换的文件数，1 到 16（默认 1）</source>
        <translation>files converted at once, 1 to 16 (default 1)</translation>
    </message>
    <message>
        <source>用显卡编码 H.264、H.265 配置（VA-API 也编码 VP9）：off 不用（默认），auto 用试编码成功的第一块</source>
        <translation>encode H.264 and H.265 profiles on the graphics card (VA-API also VP9): off not at all (default), auto the first card whose test encode works</translation>
    </message>
    <message>
        <source>每个视频输出完成后，测量它与源文件相比的 SSIM 和 PSNR</source>
        <translation>measure each video output&apos;s SSIM and PSNR against its source once it is made</translation>
    </message>
    <message>
        <source>两步转换的格式改为从源文件一次转换完成</source>
        <translation>run a two-stage format as one command from the source</translation>
    </message>
    <message>
        <source>与 --batch 一起使用：每个文件的进度以 JSON 行输出到 stdout</source>
        <translation>with --batch: each file&apos;s progress as JSON lines on stdout</translation>
    </message>
    <message>
        <source>程序目录，用于便携版</source>
        <translation>the program folder, for a portable program</translation>
    </message>
    <message>
        <source>界面和消息的语言：中文或英文</source>
        <translation>the language of the window and the messages: Chinese or English</translation>
    </message>
    <message>
        <source>显示本帮助</source>
        <translation>print this help</translation>
    </message>
    <message>
        <source>显示版本</source>
        <translation>print the version</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 需要一个值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 的值无效：%2</source>
        <translation>bad value for %1: %2</translation>
    </message>
    <message>
        <source>未知格式 %1</source>
        <translation>unknown format %1</translation>
    </message>
    <message>
        <source>--jobs 的值无效：%1（同时转换 1 到 %2 个文件）</source>
        <translation>bad value for --jobs: %1 (1 to %2 files at once)</translation>
    </message>
    <message>
        <source>文件名为空</source>
        <translation>an empty file name</translation>
    </message>
    <message>
        <source>--progress 需要与 --batch 一起使用</source>
        <translation>--progress needs --batch</translation>
    </message>
    <message>
        <source>--ffmpeg 需要与 --dry-run 一起使用</source>
        <translation>--ffmpeg needs --dry-run</translation>
    </message>
    <message>
        <source>与 --dry-run 一起使用：每条命令下列出它运行的 FFmpeg 命令</source>
        <translation>with --dry-run: under each command, the FFmpeg command it runs</translation>
    </message>
    <message>
        <source>转换选项需要与 --batch 或 --dry-run 一起使用</source>
        <translation>conversion options need --batch or --dry-run</translation>
    </message>
    <message>
        <source>没有输入文件</source>
        <translation>no input files</translation>
    </message>
    <message>
        <source>不带 --batch 或 --dry-run 时打开窗口并把文件加入列表（文件夹则搜索其中的
FLV 文件）；同一程序目录的窗口已在运行时，文件交给该窗口。
</source>
        <translation>Without --batch or --dry-run the window opens, with the files queued (a folder is
searched for FLV files); when a window already runs on the same program folder, the
files are handed to it.
</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>options:</translation>
    </message>
    <message>
        <source>退出状态：0 全部转换成功，1 有文件转换失败，2 用法错误，128+N 被信号 N 结束。
设置文件和环境变量见 velkarin(1)。
</source>
        <translation>exit status: 0 all converted, 1 some file failed, 2 bad usage, 128+N ended by signal N.
See velkarin(1) for the settings files and the environment.
</translation>
    </message>
    <message>
        <source>输出文件的日期取转换之时，而非源文件的日期</source>
        <translation>date the outputs now, not as their sources</translation>
    </message>
    <message>
        <source>输出文件不超过此大小（K、M、G 以 1000 计，KiB、MiB、GiB 以 1024 计），两遍编码视频</source>
        <translation>keep each output within this size (K, M, G count 1000, KiB, MiB, GiB 1024); the video is encoded in two passes</translation>
    </message>
    <message>
        <source>把每条音轨的响度调整到此值（LUFS，如 -23、-14），先测量再调整</source>
        <translation>bring every audio track to this loudness (LUFS, e.g. -23, -14): measured first, then applied</translation>
    </message>
    <message>
        <source>输出格式，按序号或名称，或配置的标识（见 --formats）</source>
        <translation>the output format, by index or name, or a profile&apos;s id (see --formats)</translation>
    </message>
    <message>
        <source>列出每种格式和配置，每行一个，标识在前</source>
        <translation>list every format and profile, one a line, the id first</translation>
    </message>
    <message>
        <source>使用配置文件转换</source>
        <translation>convert with the profile in this file</translation>
    </message>
    <message>
        <source>配置的画质：小文件、标准、高画质、最佳画质</source>
        <translation>the profile&apos;s quality: small file, standard, high, best</translation>
    </message>
    <message>
        <source>把配置写入文件，供另一台电脑使用</source>
        <translation>write the profile to a file, for another machine</translation>
    </message>
    <message>
        <source>用法：velkarin [--home DIR] [--lang zh|en] [文件|文件夹...]
      velkarin --batch   [选项] 文件|文件夹...
      velkarin --dry-run [--ffmpeg] [选项] 文件|文件夹...
      velkarin --formats
      velkarin --export-profile ID 文件
</source>
        <translation>usage: velkarin [--home DIR] [--lang zh|en] [FILE|FOLDER...]
       velkarin --batch   [options] FILE|FOLDER...
       velkarin --dry-run [--ffmpeg] [options] FILE|FOLDER...
       velkarin --formats
       velkarin --export-profile ID FILE
</translation>
    </message>
    <message>
        <source>--batch、--dry-run、--formats 和 --export-profile 只能用其一</source>
        <translation>--batch, --dry-run, --formats and --export-profile exclude each other</translation>
    </message>
    <message>
        <source>--format 和 --profile 不能同时使用</source>
        <translation>--format and --profile exclude each other</translation>
    </message>
    <message>
        <source>--formats 不需要文件</source>
        <translation>--formats takes no files</translation>
    </message>
    <message>
        <source>--export-profile 需要一个配置标识和一个文件名</source>
        <translation>--export-profile needs a profile id and one file name</translation>
    </message>
    <message>
        <source>配置文件无效：%1</source>
        <translation>profile file refused: %1</translation>
    </message>
    <message>
        <source>--quality 只用于有视频画质的配置</source>
        <translation>--quality needs a profile with video quality steps</translation>
    </message>
    <message>
        <source>配置 %1 没有画质 %2（可用：%3）</source>
        <translation>profile %1 has no quality %2 (it has: %3)</translation>
    </message>
    <message>
        <source>选项：--format N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3|ID  --output DIR
      --profile FILE  --quality small|good|high|best  --formats
      --export-profile ID FILE  --name source|time
      --size WxH|original  --vbitrate N  --fps N  --rate N  --abitrate N
      --channels mono|stereo  --jobs N  --one-pass  --no-keep-date  --home DIR
      --lang zh|en  --progress json  --ffmpeg  -h, --help  -v, --version
      --target-size SIZE  --loudness LUFS|off  --hw off|auto|vaapi|qsv|nvenc  --measure
</source>
        <translation>options: --format N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3|ID  --output DIR
         --profile FILE  --quality small|good|high|best  --formats
         --export-profile ID FILE  --name source|time
         --size WxH|original  --vbitrate N  --fps N  --rate N  --abitrate N
         --channels mono|stereo  --jobs N  --one-pass  --no-keep-date  --home DIR
         --lang zh|en  --progress json  --ffmpeg  -h, --help  -v, --version
         --target-size SIZE  --loudness LUFS|off  --hw off|auto|vaapi|qsv|nvenc  --measure
</translation>
    </message>
    <message>
        <source>输出文件名：源文件名，或源文件名加时间（默认）</source>
        <translation>output names: the source&apos;s name, or the source&apos;s name and the time (the default)</translation>
    </message>
    <message>
        <source>注意：%1 格式不用 %2，转换时用：%3</source>
        <translation>note: %1 does not use %2; it converts with %3</translation>
    </message>
</context>
<context>
    <name>ConversionJob</name>
    <message>
        <source>编码程序被信号 %1 结束</source>
        <translation>the tool was ended by signal %1</translation>
    </message>
    <message>
        <source>编码程序崩溃</source>
        <translation>the tool crashed</translation>
    </message>
    <message>
        <source>编码程序以退出码 %1 结束</source>
        <translation>the tool ended with exit code %1</translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>正在转换文件</source>
        <translation>Converting files</translation>
    </message>
    <message>
        <source>转换结束</source>
        <translation>Conversion finished</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>无法打开</source>
        <translation>Cannot open</translation>
    </message>
    <message>
        <source>没有可以打开它的程序。请手动打开：
%1</source>
        <translation>No program is set up to open it. Open it yourself:
%1</translation>
    </message>
    <message>
        <source>复制路径</source>
        <translation>Copy the path</translation>
    </message>
</context>
<context>
    <name>DestinationFit</name>
    <message>
        <source>--target-size 和 --loudness 只用于配置格式（见 --formats）；九种固定格式的命令行不变</source>
        <translation>--target-size and --loudness work with the profiles only (see --formats); the nine fixed formats keep their command lines</translation>
    </message>
    <message>
        <source>--target-size 只用于编码视频的配置：%1 的大小由音频或复制的流决定</source>
        <translation>--target-size needs a profile that encodes video: the size of %1 follows from its sound or its copied streams</translation>
    </message>
    <message>
        <source>--loudness 只用于编码音频的配置：%1 复制音频</source>
        <translation>--loudness needs a profile that encodes sound: %1 copies it</translation>
    </message>
</context>
<context>
    <name>FailedRowMenu</name>
    <message>
        <source>查看日志</source>
        <translation>Open log</translation>
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
</context>
<context>
    <name>FormatList</name>
    <message>
        <source>没有配置 %1</source>
        <translation>no profile %1</translation>
    </message>
</context>
<context>
    <name>FrameChrome</name>
    <message>
        <source>Help &amp; Tutorial</source>
        <translation>Help &amp; Tutorial</translation>
    </message>
    <message>
        <source>Minimize Window</source>
        <translation>Minimize Window</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Send us your suggestion or question</source>
        <translation>Send us your suggestion or question</translation>
    </message>
</context>
<context>
    <name>HardwareChoice</name>
    <message>
        <source>没有当前用户可以打开的显卡设备（%1）</source>
        <translation>no graphics device that this user may open (%1)</translation>
    </message>
    <message>
        <source>没有 %1 视频的编码器</source>
        <translation>it has no encoder for %1 video</translation>
    </message>
    <message>
        <source>试编码失败：%1</source>
        <translation>the test encode failed: %1</translation>
    </message>
    <message>
        <source>找不到 ffmpeg %1</source>
        <translation>ffmpeg not found %1</translation>
    </message>
    <message>
        <source>--hw %1 不可用：%2</source>
        <translation>--hw %1 cannot be used: %2</translation>
    </message>
</context>
<context>
    <name>OutputFormat</name>
    <message>
        <source>RMVB(RealPlayerRMVB)</source>
        <translation>RMVB(RealPlayerRMVB)</translation>
    </message>
    <message>
        <source>RM(RealPlayerRM)</source>
        <translation>RM(RealPlayerRM)</translation>
    </message>
    <message>
        <source>MPG(MPEG2)</source>
        <translation>MPG(MPEG2)</translation>
    </message>
    <message>
        <source>AVI(Windows Media Player格式)</source>
        <translation>AVI (Windows Media Player)</translation>
    </message>
    <message>
        <source>MP4(高清MPEG4格式)</source>
        <translation>MP4 (high-definition MPEG-4)</translation>
    </message>
    <message>
        <source>MOV(QuickTime格式)</source>
        <translation>MOV (QuickTime)</translation>
    </message>
    <message>
        <source>MP4(手机MP4格式)</source>
        <translation>MP4 (for phones)</translation>
    </message>
    <message>
        <source>3GP(手机3GP格式)</source>
        <translation>3GP (for phones)</translation>
    </message>
    <message>
        <source>MP3(纯音频格式)</source>
        <translation>MP3 (audio only)</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>单声道</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>双声道</source>
        <translation>Stereo</translation>
    </message>
</context>
<context>
    <name>Profile</name>
    <message>
        <source>小文件</source>
        <translation>Small file</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高画质</source>
        <translation>High</translation>
    </message>
    <message>
        <source>最佳画质</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>未知的视频编码 &quot;%1&quot;</source>
        <translation>unknown video codec &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 容器不能存放 %2 视频</source>
        <translation>the %1 container cannot hold %2 video</translation>
    </message>
    <message>
        <source>视频设置 &quot;%1&quot; 无效</source>
        <translation>video setting &quot;%1&quot; is not valid</translation>
    </message>
    <message>
        <source>画质 &quot;%1&quot; 应为 0 到 %2 的整数</source>
        <translation>quality &quot;%1&quot; must be a whole number from 0 to %2</translation>
    </message>
    <message>
        <source>未知的画质 &quot;%1&quot;（可用：%2）</source>
        <translation>unknown quality &quot;%1&quot; (known: %2)</translation>
    </message>
    <message>
        <source>视频没有画质（quality）</source>
        <translation>the video has no quality steps (quality)</translation>
    </message>
    <message>
        <source>默认画质 &quot;%1&quot; 不在画质之中</source>
        <translation>the default quality &quot;%1&quot; is none of the quality steps</translation>
    </message>
    <message>
        <source>最大画面 maxSize 应写作 宽x高</source>
        <translation>maxSize must be written WIDTHxHEIGHT</translation>
    </message>
    <message>
        <source>最大帧率 maxFrameRate 应为 1 到 240 的整数</source>
        <translation>maxFrameRate must be a whole number from 1 to 240</translation>
    </message>
    <message>
        <source>码率上限 maxBitrate 应为 100 到 200000 kbit/s</source>
        <translation>maxBitrate must be 100 to 200000 kbit/s</translation>
    </message>
    <message>
        <source>未知的音频编码 &quot;%1&quot;</source>
        <translation>unknown audio codec &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 容器不能存放 %2 音频</source>
        <translation>the %1 container cannot hold %2 audio</translation>
    </message>
    <message>
        <source>音频码率 bitrate 应为 6 到 512 kbit/s</source>
        <translation>bitrate must be 6 to 512 kbit/s</translation>
    </message>
    <message>
        <source>声道数 channels 应为 1 到 8</source>
        <translation>channels must be 1 to 8</translation>
    </message>
    <message>
        <source>不是有效的 JSON（第 %1 个字符处：%2）</source>
        <translation>not valid JSON (at character %1: %2)</translation>
    </message>
    <message>
        <source>不是 JSON 对象</source>
        <translation>not a JSON object</translation>
    </message>
    <message>
        <source>标识 id &quot;%1&quot; 无效：应为 1 到 32 个小写字母、数字或 -</source>
        <translation>id &quot;%1&quot; is not valid: 1 to 32 lower-case letters, digits or -</translation>
    </message>
    <message>
        <source>标识 id &quot;%1&quot; 已是内置格式的名称</source>
        <translation>id &quot;%1&quot; is the name of a built-in format</translation>
    </message>
    <message>
        <source>缺少中文或英文名称（name.zh、name.en）</source>
        <translation>the Chinese or English name is missing (name.zh, name.en)</translation>
    </message>
    <message>
        <source>未知的容器 &quot;%1&quot;</source>
        <translation>unknown container &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 容器不能存放视频</source>
        <translation>the %1 container cannot hold video</translation>
    </message>
    <message>
        <source>缺少音频设置（audio）</source>
        <translation>the audio settings are missing (audio)</translation>
    </message>
</context>
<context>
    <name>ProfileChooser</name>
    <message>
        <source>另存为我的配置…</source>
        <translation>Save as My Profile…</translation>
    </message>
    <message>
        <source>导入配置…</source>
        <translation>Import a Profile…</translation>
    </message>
    <message>
        <source>导出配置…</source>
        <translation>Export the Profile…</translation>
    </message>
    <message>
        <source>删除我的配置</source>
        <translation>Delete My Profile</translation>
    </message>
    <message>
        <source>无法导入配置：%1</source>
        <translation>Cannot import the profile: %1</translation>
    </message>
    <message>
        <source>无法导出配置：%1</source>
        <translation>Cannot export the profile: %1</translation>
    </message>
    <message>
        <source>所选配置不使用此项</source>
        <translation>The chosen profile does not use this</translation>
    </message>
    <message>
        <source>另存为我的配置</source>
        <translation>Save as My Profile</translation>
    </message>
    <message>
        <source>配置名称：</source>
        <translation>Profile name:</translation>
    </message>
    <message>
        <source>我的%1</source>
        <translation>My %1</translation>
    </message>
    <message>
        <source>配置名称不能为空</source>
        <translation>The profile name cannot be empty</translation>
    </message>
    <message>
        <source>无法保存配置：%1</source>
        <translation>Cannot save the profile: %1</translation>
    </message>
    <message>
        <source>导入配置</source>
        <translation>Import a Profile</translation>
    </message>
    <message>
        <source>配置文件(*.json)|*.json</source>
        <translation>Profiles(*.json)|*.json</translation>
    </message>
    <message>
        <source>导出配置</source>
        <translation>Export the Profile</translation>
    </message>
    <message>
        <source>删除配置“%1”？
%2</source>
        <translation>Delete the profile &quot;%1&quot;?
%2</translation>
    </message>
    <message>
        <source>无法删除配置：%1</source>
        <translation>Cannot delete the profile: %1</translation>
    </message>
</context>
<context>
    <name>ProfileStore</name>
    <message>
        <source>文件过大（超过 %1 KiB）</source>
        <translation>the file is too large (over %1 KiB)</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>结束 </source>
        <translation>Finished </translation>
    </message>
    <message>
        <source>转换中</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>完成 </source>
        <translation>Done </translation>
    </message>
    <message>
        <source>创建中</source>
        <translation>Creating</translation>
    </message>
</context>
<context>
    <name>QueueKeeper</name>
    <message numerus="yes">
        <source>已恢复 %n 个文件</source>
        <translation>
            <numerusform>%n file restored</numerusform>
            <numerusform>%n files restored</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%n 个已不存在</source>
        <translation>
            <numerusform>, %n no longer exists</numerusform>
            <numerusform>, %n no longer exist</numerusform>
        </translation>
    </message>
    <message>
        <source>不保存文件列表，也不写日志：%1</source>
        <translation>The file list is not kept and no logs are written: %1</translation>
    </message>
    <message>
        <source>不保存文件列表：%1</source>
        <translation>The file list is not kept: %1</translation>
    </message>
</context>
<context>
    <name>SettingsBinder</name>
    <message>
        <source>此格式不用此项，转换时用：%1</source>
        <translation>This format does not use this box; it converts with %1</translation>
    </message>
</context>
<context>
    <name>ValueRanges</name>
    <message>
        <source>宽和高</source>
        <translation>width and height</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>pixels each</translation>
    </message>
    <message>
        <source>视频码率</source>
        <translation>the video bitrate</translation>
    </message>
    <message>
        <source>帧率</source>
        <translation>the frame rate</translation>
    </message>
    <message>
        <source>帧/秒</source>
        <translation>frames per second</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>the sample rate</translation>
    </message>
    <message>
        <source>音频码率</source>
        <translation>the audio bitrate</translation>
    </message>
    <message>
        <source>%1 %2 超出范围：%3应为 %4 到 %5 %6</source>
        <translation>%1 %2 is out of range: %3 must be %4 to %5 %6</translation>
    </message>
</context>
<context>
    <name>WorkFolder</name>
    <message>
        <source>无法创建工作目录 %1</source>
        <translation>cannot create the work folder %1</translation>
    </message>
    <message>
        <source>无法在 %1 中创建文件夹：%2</source>
        <translation>cannot create a folder in %1: %2</translation>
    </message>
    <message>
        <source>无法锁定工作目录 %1</source>
        <translation>cannot lock the work folder %1</translation>
    </message>
</context>
<context>
    <name>WritableFolder</name>
    <message>
        <source>%1 是文件，不是文件夹</source>
        <translation>%1 is a file, not a folder</translation>
    </message>
    <message>
        <source>无法创建文件夹</source>
        <translation>cannot create the folder</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>我的配置：另存、导入、导出、删除</source>
        <translation>My profiles: save, import, export, delete</translation>
    </message>
    <message>
        <source>画质</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>我的配置</source>
        <translation>My profiles</translation>
    </message>
    <message>
        <source>把所选配置另存为自己的，导入、导出配置文件，删除自己的配置</source>
        <translation>Save the chosen profile as your own, import and export profile files, delete your own</translation>
    </message>
    <message>
        <source>所选配置的画质：越高画面越好，文件越大</source>
        <translation>The chosen profile&apos;s quality: the higher, the better the picture and the larger the file</translation>
    </message>
    <message>
        <source>音视频文件</source>
        <translation>Audio and video files</translation>
    </message>
    <message>
        <source>选择一个文件夹（添加其中全部音视频文件）:</source>
        <translation>Choose a folder (all its audio and video files are added):</translation>
    </message>
    <message>
        <source>添加目录中的 FLV 文件</source>
        <translation>Add a Folder&apos;s FLV Files</translation>
    </message>
    <message>
        <source>添加目录中的全部音视频文件</source>
        <translation>Add a Folder&apos;s Audio and Video Files</translation>
    </message>
    <message>
        <source>文件夹 %1 中没有可转换的音视频文件</source>
        <translation>The folder %1 holds no audio or video files to convert</translation>
    </message>
    <message>
        <source>文件夹 %1 中没有 FLV 文件</source>
        <translation>The folder %1 holds no FLV files</translation>
    </message>
    <message>
        <source>拖拽文件到这里开始转换</source>
        <translation>Drag files here to start converting</translation>
    </message>
    <message>
        <source>搜索文件...</source>
        <translation>Searching for files...</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add File</translation>
    </message>
    <message>
        <source>Add a File</source>
        <translation>Add a File</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>Add Files from a Folder</source>
        <translation>Add Files from a Folder</translation>
    </message>
    <message>
        <source>移除文件</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Remove File(s) from List</source>
        <translation>Remove File(s) from List</translation>
    </message>
    <message>
        <source>提示设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>输出格式</source>
        <translation>Output format</translation>
    </message>
    <message>
        <source>画面大小</source>
        <translation>Frame size</translation>
    </message>
    <message>
        <source>视频码率</source>
        <translation>Video rate</translation>
    </message>
    <message>
        <source>帧率</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>采样率</source>
        <translation>Sampling</translation>
    </message>
    <message>
        <source>音频码率</source>
        <translation>Audio rate</translation>
    </message>
    <message>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>输出目录</source>
        <translation>Output to</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Select an Output Folder</source>
        <translation>Select an Output Folder</translation>
    </message>
    <message>
        <source>立刻开始转换！</source>
        <translation>Start converting!</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Velkarin Team<byte value="xd"/>
版权所有 (C) Velkarin Team，保留所有权利。<byte value="xd"/>
</source>
        <translation>Velkarin Team<byte value="xd"/>
Copyright (C) Velkarin Team. All rights reserved.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Open Files</source>
        <translation>Open Files</translation>
    </message>
    <message>
        <source>所有格式文件(*.*)|*.*</source>
        <translation>All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>选择一个文件夹:</source>
        <translation>Choose a folder:</translation>
    </message>
    <message>
        <source>请选择一个文件夹:</source>
        <translation>Please choose a folder:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>请先添加一个文件</source>
        <translation>Please add a file first.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>停止转换</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止转换 (Esc)</source>
        <translation>Stop converting (Esc)</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>打开输出目录</source>
        <translation>Open the output folder</translation>
    </message>
    <message>
        <source>无法保存设置文件 %1：%2</source>
        <translation>Cannot save the settings file %1: %2</translation>
    </message>
    <message>
        <source>选择一个文件加入转换列表</source>
        <translation>Choose a file to add to the conversion list</translation>
    </message>
    <message>
        <source>把一个文件夹及其子文件夹中的 FLV 文件加入转换列表</source>
        <translation>Add the FLV files of a folder and its subfolders to the conversion list</translation>
    </message>
    <message>
        <source>从转换列表中移除选中的文件或全部文件</source>
        <translation>Remove the selected file or all files from the conversion list</translation>
    </message>
    <message>
        <source>打开选项设置，例如转换完毕的声音提示</source>
        <translation>Open the options, such as the sound when a conversion is done</translation>
    </message>
    <message>
        <source>保存当前设置并退出</source>
        <translation>Save the current settings and exit</translation>
    </message>
    <message>
        <source>转换列表</source>
        <translation>Conversion list</translation>
    </message>
    <message>
        <source>等待转换的文件和它们的格式</source>
        <translation>The files waiting to be converted, and their formats</translation>
    </message>
    <message>
        <source>转换后的格式；选择后填入该格式的推荐参数</source>
        <translation>The format to convert to; choosing one fills in its recommended parameters</translation>
    </message>
    <message>
        <source>输出画面的宽和高，或原始大小</source>
        <translation>The width and height of the output picture, or the original size</translation>
    </message>
    <message>
        <source>视频码率，单位 kbit/s</source>
        <translation>The video bitrate in kbit/s</translation>
    </message>
    <message>
        <source>每秒帧数</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>音频采样率，单位 Hz</source>
        <translation>The audio sample rate in Hz</translation>
    </message>
    <message>
        <source>音频码率，单位 kbit/s</source>
        <translation>The audio bitrate in kbit/s</translation>
    </message>
    <message>
        <source>单声道或双声道</source>
        <translation>Mono or stereo</translation>
    </message>
    <message>
        <source>转换后的文件保存到这个文件夹</source>
        <translation>The converted files are saved in this folder</translation>
    </message>
    <message>
        <source>选择输出目录</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>开始转换</source>
        <translation>Start converting</translation>
    </message>
    <message>
        <source>转换列表中的全部文件</source>
        <translation>Convert all the files of the list</translation>
    </message>
    <message>
        <source>停止正在进行的转换，未完成的文件留在列表中</source>
        <translation>Stop the running conversion; the files not done stay in the list</translation>
    </message>
    <message>
        <source>把您的建议或问题发送给我们</source>
        <translation>Send us your suggestion or question</translation>
    </message>
    <message>
        <source>网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>在浏览器中打开 Velkarin 的网站</source>
        <translation>Open the Velkarin website in the browser</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>打开使用帮助</source>
        <translation>Open the help</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>最小化窗口</source>
        <translation>Minimize the window</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>（完成后停止）</source>
        <translation> (then stop)</translation>
    </message>
</context>
<context>
    <name>frmMenu</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>添加文件(&amp;A)</source>
        <translation>&amp;Add File</translation>
    </message>
    <message>
        <source>添加目录(&amp;F)</source>
        <translation>Add &amp;Folder</translation>
    </message>
    <message>
        <source>退出(&amp;E)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>设置(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>移除选择项</source>
        <translation>Remove Selected</translation>
    </message>
    <message>
        <source>移除全部</source>
        <translation>Remove All</translation>
    </message>
</context>
<context>
    <name>frmOptions</name>
    <message>
        <source>转换完毕声音提示</source>
        <translation>Sound when converted</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>选项设置</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>同时转换的文件数</source>
        <translation>Files at once</translation>
    </message>
    <message>
        <source>一次转换完成（不生成中间文件）</source>
        <translation>One pass (no intermediate file)</translation>
    </message>
    <message>
        <source>保留原文件的修改时间</source>
        <translation>Keep the source&apos;s modification time</translation>
    </message>
    <message>
        <source>输出文件用源文件名（不加时间）</source>
        <translation>Name outputs after their source alone (no time)</translation>
    </message>
</context>
<context>
    <name>frmSuggest</name>
    <message>
        <source>姓名：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Your Name</source>
        <translation>Your Name</translation>
    </message>
    <message>
        <source>EMAIL：</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>留言：</source>
        <translation>Message:</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>建议和意见</source>
        <translation>Suggestions and Comments</translation>
    </message>
    <message>
        <source>您的姓名？</source>
        <translation>Your name?</translation>
    </message>
    <message>
        <source>您的Email？</source>
        <translation>Your email?</translation>
    </message>
    <message>
        <source>您的意见？</source>
        <translation>Your comment?</translation>
    </message>
    <message>
        <source>正在发送...</source>
        <translation>Sending...</translation>
    </message>
    <message>
        <source>完毕.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>服务器没有回应</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <source>发送失败：%1</source>
        <translation>Sending failed: %1</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>配置文件无效：%1</source>
        <translation>profile file refused: %1</translation>
    </message>
</context>
</TS>

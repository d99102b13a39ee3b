<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BatchEngine</name>
    <message>
        <source>There is no work folder for the intermediate files: %1</source>
        <translation>There is no work folder for the intermediate files: %1</translation>
    </message>
</context>
<context>
    <name>BatchStatus</name>
    <message>
        <source>已完成 %1/%2 个文件</source>
        <translation>%1/%2 files done</translation>
    </message>
    <message>
        <source>%1，剩余约 %2</source>
        <translation>%1, about %2 left</translation>
    </message>
    <message>
        <source>已转换 %1 个，失败 %2 个</source>
        <translation>%1 converted, %2 failed</translation>
    </message>
    <message>
        <source>已转换 %1 个</source>
        <translation>%1 converted</translation>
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
</context>
<context>
    <name>CCommonDialogs</name>
    <message>
        <source>Save</source>
        <translation>Save</translation>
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
    <name>frmMain</name>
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
        <source>Help &amp; Tutorial</source>
        <translation>Help &amp; Tutorial</translation>
    </message>
    <message>
        <source>Minimize Window</source>
        <translation>Minimize Window</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Send us your suggestion or question</source>
        <translation>Send us your suggestion or question</translation>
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
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Quenvari Tessora</source>
        <translation>Quenvari Tessora</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>关于...</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plaxigen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibrationtool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SyncNox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Debug Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operating Manual...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Device Debugging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Logfiles...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Device Debugging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Logfiles...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour measurement made simple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>No instrument connected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press &apos;Connect&apos; to search for instrument !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>Properties:</source>
        <translation>属性：</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#ff0000;&quot;&gt;DEBUG&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronize</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>Information about new jobs and measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>found on device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloud account status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Uploaded files :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program version:</source>
        <translation>程序版本：</translation>
    </message>
    <message>
        <source>4.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kandrel.dll version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3.06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KandrelVLT.dll version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Connected instrument</source>
        <translation>已连接的仪器</translation>
    </message>
    <message>
        <source>Disconnects the instrument</source>
        <translation>断开与仪器的连接</translation>
    </message>
    <message>
        <source>Instrument properties</source>
        <translation>仪器属性</translation>
    </message>
    <message>
        <source>One-Click</source>
        <translation>一键</translation>
    </message>
</context>
<context>
    <name>MainWindowContents</name>
    <message>
        <source>Operation Mode</source>
        <translation>操作模式</translation>
    </message>
    <message>
        <source>Chart Measurement</source>
        <translation>图表测量</translation>
    </message>
    <message>
        <source>Veltane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qualify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spot Measurement</source>
        <translation>单点测量</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>图像质量</translation>
    </message>
    <message>
        <source>Invisible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools &amp; Settings</source>
        <translation>工具和设置</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>_Wizard_Name_</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Advanced mode</source>
        <translation>高级模式</translation>
    </message>
    <message>
        <source>Switches between the easy and the advanced mode</source>
        <translation>在简易模式和高级模式之间切换</translation>
    </message>
    <message>
        <source>Online colour-data service</source>
        <translation>在线颜色数据服务</translation>
    </message>
    <message>
        <source>Workflow steps</source>
        <translation>工作流程步骤</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The measurement file passed as parameter does not exist.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No read permission for the measurement file passed as parameter.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No read permission for the jobfile passed as parameter.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The jobfile passed as parameter does not exist.

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
